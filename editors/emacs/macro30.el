;;; macro30.el --- macro_30 sources in Emacs, with eglot when it is there  -*- lexical-binding: t -*-

;; Load it from your init file: (load "/path/to/editors/emacs/macro30.el").
;; A small mode for macro_30 sources (";" comments, the mnemonics and the
;; words macro, mend and .code coloured, M-x compile with macro_30 landing on
;; the right columns), and, when eglot is installed, "macro_30 --lsp" started
;; for every source.
;;
;; *.asm is every assembler's suffix: a file is a macro_30 source when one
;; of its first 5 lines is a comment naming macro_30 ("; macro_30 source"),
;; or when, in its first 1000 lines, a line is a header "macro NAME" or a
;; ".code" line and no line is a ".model", ".data" or ".stack" directive of
;; another assembler. Other *.asm files keep `asm-mode'. A file line
;; "-*- mode: macro30 -*-" works too.

(require 'compile)

(defconst macro30--mnemonics
  '("ADD" "SUB" "MULT" "JMP" "JNEG" "JPOS" "JZ" "LOAD" "STORE" "READ" "WRITE" "STOP" "CALL"
    "RET" "ORG" "CONST" "DB" "ENDP" "END"))

(define-derived-mode macro30-mode prog-mode "macro_30"
  "Major mode for sources of the macro_30 macro processor."
  (setq-local comment-start "; ")
  (setq-local comment-start-skip ";+\\s-*")
  (setq-local indent-tabs-mode t)
  (setq-local tab-width 8)
  (modify-syntax-entry ?\; "<" macro30-mode-syntax-table)
  (modify-syntax-entry ?\n ">" macro30-mode-syntax-table)
  (setq-local font-lock-defaults
              `(((,(regexp-opt '("macro" "mend" ".code") 'symbols) . font-lock-keyword-face)
                 (,(regexp-opt macro30--mnemonics 'symbols) . font-lock-builtin-face)
                 ("^[ \t,]*\\([^ \t,;:]+\\):" 1 font-lock-constant-face))
                nil t))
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

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(macro30-mode . ("macro_30" "--lsp"))))

(defun macro30--start-eglot ()
  "Start eglot for the buffer, when eglot is installed."
  (when (or (fboundp 'eglot-ensure) (require 'eglot nil t))
    (eglot-ensure)))

(add-hook 'macro30-mode-hook #'macro30--start-eglot)

(provide 'macro30)
;;; macro30.el ends here
