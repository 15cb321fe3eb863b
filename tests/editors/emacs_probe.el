;;; emacs_probe.el --- what a user of editors/emacs/macro30.el meets  -*- lexical-binding: t -*-

;; Loaded by emacs_test.sh in a batch Emacs that has loaded the shipped
;; macro30.el as an init file does, in the folder of the test's sources.
;; Writes to M30_OUT: the mode of each *.asm file, the place `next-error'
;; lands on after M-x compile, and, when the variable macro30-probe-eglot
;; is set, the diagnostics eglot gets from the server, again after
;; `macro30-warnings' is changed, and what the mode's keys for the
;; expansion views show.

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

(defun macro30-probe-diagnostic-lines ()
  (mapcar (lambda (d)
            (format "eglot: line %d: %s: %s"
                    (line-number-at-pos (flymake-diagnostic-beg d))
                    (flymake-diagnostic-type d)
                    (flymake-diagnostic-text d)))
          (sort (flymake-diagnostics)
                (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))))))

(defun macro30-probe-diagnostics ()
  (mapc #'macro30-probe-say (macro30-probe-diagnostic-lines)))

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
      (unless macro30-probe-eglot
        (with-current-buffer (find-file-noselect "prog.asm")
          (condition-case e
              (call-interactively (key-binding (kbd "C-c C-e")))
            (user-error (macro30-probe-say "C-c C-e without eglot: %s" (cadr e))))))
      (when macro30-probe-eglot
        (with-current-buffer (find-file-noselect "prog.asm")
          ;; The command loop runs this after the command that opened the file.
          (run-hooks 'post-command-hook)
          (if (not (macro30-probe-wait (lambda () (bound-and-true-p eglot--managed-mode)) 20))
              (macro30-probe-say "eglot did not start")
            (macro30-probe-wait (lambda () (flymake-diagnostics)) 20)
            (macro30-probe-diagnostics)
            ;; The warning options changed as a user changes them: the
            ;; dropped token, an error by the init file's setting, a warning.
            (let ((before (macro30-probe-diagnostic-lines)))
              (customize-set-variable 'macro30-warnings '("-Wall"))
              (macro30-probe-wait
               (lambda () (not (equal (macro30-probe-diagnostic-lines) before))) 20)
              (macro30-probe-say "macro30-warnings set to (\"-Wall\"):")
              (macro30-probe-diagnostics))
            ;; The two views, from the mode's keys, point on the second call.
            (goto-char (point-min))
            (re-search-forward "^\tTWICE\ta")
            (dolist (key '("C-c C-e" "C-c C-o"))
              (let* ((shown (call-interactively (key-binding (kbd key))))
                     (window (get-buffer-window shown)))
                (macro30-probe-say "%s shows %s%s in %s, beside %s" key (buffer-name shown)
                                   (if window "" " (in no window)")
                                   (buffer-local-value 'major-mode shown)
                                   (buffer-name (window-buffer (selected-window))))
                (with-current-buffer shown
                  (macro30-probe-say "  %s" header-line-format)
                  (dolist (line (split-string (buffer-string) "\n" t))
                    (macro30-probe-say "  | %s" line)))))
            (eglot-shutdown (eglot-current-server))))))
  (error (macro30-probe-say "error: %S" err)))

(with-temp-file (getenv "M30_OUT")
  (insert (mapconcat #'identity (nreverse macro30-probe-lines) "\n") "\n"))
;;; emacs_probe.el ends here
