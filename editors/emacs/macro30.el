;;; macro30.el --- macro_30 sources in Emacs, with eglot when it is there  -*- lexical-binding: t -*-

;; Load it from your init file: (load "/path/to/editors/emacs/macro30.el").
;; A small mode for macro_30 sources (";" comments, the mnemonics and the
;; words macro, mend and .code coloured, M-x compile with macro_30 landing on
;; the right columns), and, when eglot is installed, "macro_30 --lsp" started
;; for every source, with two views of the expansion: `macro30-expand-call'
;; (C-c C-e) shows the whole expansion of the call at point in a buffer
;; beside the source, `macro30-show-output' (C-c C-o) the aa.yy the source
;; makes.  The warnings the server looks for are `macro30-warnings', the
;; command line's warning options.  Rename, the quick fixes, signature help
;; and inlay hints are eglot's own: M-x eglot-rename, M-x eglot-code-actions,
;; eldoc, and `eglot-inlay-hints-mode' (the eglot of Emacs 29 and later).
;;
;; *.asm is every assembler's suffix: a file is a macro_30 source when one
;; of its first 5 lines is a comment naming macro_30 ("; macro_30 source"),
;; or when, in its first 1000 lines, a line is a header "macro NAME" or a
;; ".code" line and no line is a ".model", ".data" or ".stack" directive of
;; another assembler. Other *.asm files keep `asm-mode'. A file line
;; "-*- mode: macro30 -*-" works too.

(require 'compile)

(declare-function eglot-current-server "eglot")
(declare-function eglot-ensure "eglot")
(declare-function eglot--major-modes "eglot")
(declare-function eglot--TextDocumentPositionParams "eglot")
(declare-function jsonrpc-notify "jsonrpc")
(declare-function jsonrpc-request "jsonrpc")
(defvar eglot--servers-by-project)
(defvar eglot-server-programs)

(defconst macro30--mnemonics
  '("ADD" "SUB" "MULT" "JMP" "JNEG" "JPOS" "JZ" "LOAD" "STORE" "READ" "WRITE" "STOP" "CALL"
    "RET" "ORG" "CONST" "DB" "ENDP" "END"))

(defgroup macro30 nil
  "Sources of the macro_30 macro processor."
  :group 'languages)

(defvar macro30-mode-map
  (let ((map (make-sparse-keymap)))
    (define-key map (kbd "C-c C-e") #'macro30-expand-call)
    (define-key map (kbd "C-c C-o") #'macro30-show-output)
    map)
  "Keys of `macro30-mode'.")

(easy-menu-define macro30-mode-menu macro30-mode-map
  "Menu of `macro30-mode'."
  '("macro_30"
    ["Expand the call at point" macro30-expand-call :help "The whole expansion, in a buffer"]
    ["Show the output (aa.yy)" macro30-show-output :help "The aa.yy this source makes"]
    "---"
    ["Compile" compile]))

(defun macro30--font-lock-keywords ()
  `((,(regexp-opt '("macro" "mend" ".code") 'symbols) . font-lock-keyword-face)
    (,(regexp-opt macro30--mnemonics 'symbols) . font-lock-builtin-face)
    ("^[ \t,]*\\([^ \t,;:]+\\):" 1 font-lock-constant-face)))

(define-derived-mode macro30-mode prog-mode "macro_30"
  "Major mode for sources of the macro_30 macro processor.

\\{macro30-mode-map}"
  (setq-local comment-start "; ")
  (setq-local comment-start-skip ";+\\s-*")
  (setq-local indent-tabs-mode t)
  (setq-local tab-width 8)
  (modify-syntax-entry ?\; "<" macro30-mode-syntax-table)
  (modify-syntax-entry ?\n ">" macro30-mode-syntax-table)
  (setq-local font-lock-defaults (list (macro30--font-lock-keywords) nil t))
  ;; The messages count columns as gcc's do by default, in display columns,
  ;; which is what compile mode counts: no -fdiagnostics-column-unit needed.
  ;; Compile mode runs the command on a terminal of TERM's kind, and shows
  ;; colour escapes as they come: none asked for.
  (setq-local compile-command
              (concat "macro_30 -fno-diagnostics-color "
                      (if buffer-file-name
                          (shell-quote-argument (file-name-nondirectory buffer-file-name))
                        ""))))

(defun macro30-source-p ()
  "Whether the buffer, visiting a *.asm file, holds a macro_30 source."
  (and buffer-file-name
       (let ((case-fold-search t))
         (string-match-p "\\.asm\\'" buffer-file-name))
       (save-excursion
         (save-restriction
           ;; `set-auto-mode' narrows to the first few thousand characters.
           (widen)
           (goto-char (point-min))
           (let ((case-fold-search t)
                 (end (save-excursion (forward-line 1000) (point))))
             (cond
              ((re-search-forward "^[ \t,]*;.*\\_<macro_30\\_>"
                                  (save-excursion (forward-line 5) (point)) t)
               t)
              ((re-search-forward "^[ \t,]*\\.\\(model\\|data\\|stack\\)\\_>" end t) nil)
              ((re-search-forward
                "^[ \t,]*\\(macro[ \t,]+[^ \t,;\n]\\|\\.code\\([ \t,;]\\|$\\)\\)" end t)
               t)))))))

;; Looked at before `auto-mode-alist', which gives *.asm to `asm-mode'.
(add-to-list 'magic-mode-alist '(macro30-source-p . macro30-mode))

(defun macro30--warnings-settings (warnings)
  "The server's settings for the warning options WARNINGS."
  (list :warnings (vconcat warnings)))

(defun macro30--set-warnings (symbol value)
  "Set SYMBOL to VALUE and tell the running servers."
  (set-default symbol value)
  (when (boundp 'eglot--servers-by-project)
    (maphash
     (lambda (_project servers)
       (dolist (server servers)
         (when (memq 'macro30-mode (eglot--major-modes server))
           (jsonrpc-notify server :workspace/didChangeConfiguration
                           (list :settings (macro30--warnings-settings value))))))
     eglot--servers-by-project)))

(defcustom macro30-warnings nil
  "The warning options the language server takes, as the command line does.
A list such as (\"-Wno-long-line\" \"-Werror\"): -WNAME, -Wno-NAME, -Wall,
-Werror, -Werror=NAME, -w, read in order, so that the editor and the build
agree.  Sent at the server's start and, set through Customize or
`customize-set-variable' (`setopt'), to the running servers."
  :type '(repeat string)
  :set #'macro30--set-warnings
  :group 'macro30)

(defun macro30--initialization-options (_server)
  "The initializationOptions eglot sends: the warning options."
  (macro30--warnings-settings macro30-warnings))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               '(macro30-mode . ("macro_30" "--lsp"
                                 :initializationOptions macro30--initialization-options))))

(defun macro30--view (command buffer-name)
  "Show the answer of the server's COMMAND at point in BUFFER-NAME."
  (unless (and (fboundp 'eglot-current-server) (eglot-current-server))
    (user-error "macro_30: no language server for this buffer (M-x eglot starts it)"))
  (let* ((answer (condition-case err
                     (jsonrpc-request
                      (eglot-current-server) :workspace/executeCommand
                      (list :command command
                            :arguments (vector (eglot--TextDocumentPositionParams))))
                   ;; A server older than its views, or a request it refused.
                   (jsonrpc-error
                    (user-error "macro_30: %s"
                                (or (alist-get 'jsonrpc-error-message (cddr err))
                                    (error-message-string err))))))
         (errors (plist-get answer :errors))
         (buffer (get-buffer-create buffer-name)))
    (unless answer (user-error "macro_30: point is on no call"))
    (with-current-buffer buffer
      (let ((inhibit-read-only t))
        (erase-buffer)
        (insert (plist-get answer :text)))
      (macro30-view-mode)
      (setq header-line-format
            (concat (plist-get answer :title)
                    (cond ((not (numberp errors)) "")
                          ((= errors 0) "")
                          ((= errors 1) " (1 error: the command line writes no aa.yy)")
                          (t (format " (%d errors: the command line writes no aa.yy)" errors)))))
      (goto-char (point-min)))
    (display-buffer buffer '(nil (inhibit-same-window . t)))
    buffer))

(define-derived-mode macro30-view-mode special-mode "macro_30 view"
  "A view of what macro_30 makes of a source, coloured as one; q quits."
  (setq-local font-lock-defaults (list (macro30--font-lock-keywords) nil t)))

(defun macro30-expand-call ()
  "Show the whole expansion of the call at point, beside the source."
  (interactive)
  (macro30--view "macro_30.expandCall" "*macro_30 expansion*"))

(defun macro30-show-output ()
  "Show the aa.yy the source makes, beside it."
  (interactive)
  (macro30--view "macro_30.showOutput" "*macro_30 output*"))

(defun macro30--start-eglot ()
  "Start eglot for the buffer, when eglot is installed."
  (when (or (fboundp 'eglot-ensure) (require 'eglot nil t))
    (eglot-ensure)))

(add-hook 'macro30-mode-hook #'macro30--start-eglot)

(provide 'macro30)
;;; macro30.el ends here
