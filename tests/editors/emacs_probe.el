;;; emacs_probe.el --- what a user of editors/emacs/macro30.el meets  -*- lexical-binding: t -*-

;; Loaded by emacs_test.sh in a batch Emacs that has loaded the shipped
;; macro30.el as an init file does, in the folder of the test's sources.
;; Writes to M30_OUT: the mode of each *.asm file, the place `next-error'
;; lands on after M-x compile, and, when the variable macro30-probe-eglot
;; is set, the diagnostics eglot gets from the server.

(defvar macro30-probe-eglot nil)
(defvar macro30-probe-lines nil)

(defun macro30-probe-say (format-string &rest args)
  (push (apply #'format format-string args) macro30-probe-lines))

(defun macro30-probe-wait (predicate seconds)
  "Wait until PREDICATE holds, at most SECONDS; return whether it held."
  (let ((deadline (+ (float-time) seconds)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (funcall predicate)))

(condition-case err
    (progn
      (dolist (name '("prog.asm" "x86.asm" "masm.asm" "marked.asm" "late.asm"))
        (with-current-buffer (find-file-noselect name)
          (macro30-probe-say "%s: %s" name major-mode)))
      ;; M-x compile with the mode's command, then next-error twice: the
      ;; warning and the error.
      (with-current-buffer (find-file-noselect "prog.asm")
        (let ((compilation-buffer (compile (concat compile-command " -fno-caret"))))
          (macro30-probe-wait
           (lambda () (not (get-buffer-process compilation-buffer))) 20)
          (dolist (_ '(1 2))
            (with-current-buffer compilation-buffer (next-error))
            (macro30-probe-say "next-error: line %d column %d, at \"%s\""
                               (line-number-at-pos) (current-column)
                               (buffer-substring (point) (line-end-position))))))
      (when macro30-probe-eglot
        (with-current-buffer (find-file-noselect "prog.asm")
          ;; The command loop runs this after the command that opened the file.
          (run-hooks 'post-command-hook)
          (if (not (macro30-probe-wait (lambda () (bound-and-true-p eglot--managed-mode)) 20))
              (macro30-probe-say "eglot did not start")
            (macro30-probe-wait (lambda () (flymake-diagnostics)) 20)
            (dolist (d (sort (flymake-diagnostics)
                             (lambda (a b) (< (flymake-diagnostic-beg a)
                                              (flymake-diagnostic-beg b)))))
              (macro30-probe-say "eglot: line %d: %s"
                                 (line-number-at-pos (flymake-diagnostic-beg d))
                                 (flymake-diagnostic-text d)))
            (eglot-shutdown (eglot-current-server))))))
  (error (macro30-probe-say "error: %S" err)))

(with-temp-file (getenv "M30_OUT")
  (insert (mapconcat #'identity (nreverse macro30-probe-lines) "\n") "\n"))
;;; emacs_probe.el ends here
