# Writes a copy of a text file with CRLF line ends, for the Windows .zip:
#
#   cmake -DIN=FILE -DOUT=FILE [-DCONFIGURE=ON -DPROJECT_VERSION=V] -P cmake/text-crlf.cmake
#
# A line that ends in CRLF already keeps it. With CONFIGURE, @VAR@ is
# replaced by the value of VAR given with -D.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED IN OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DIN=FILE -DOUT=FILE -P text-crlf.cmake")
endif()
file(READ "${IN}" text)
if(CONFIGURE)
  string(CONFIGURE "${text}" text @ONLY)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
