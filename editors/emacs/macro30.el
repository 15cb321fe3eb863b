;;; macro30.el --- macro_30 sources in Emacs, with eglot  -*- lexical-binding: t -*-

;; Load it from your init file: (load "/path/to/editors/emacs/macro30.el").
;; A small mode for *.asm files (";" comments, the mnemonics and the words
;; macro, mend and .code coloured), and the one line eglot needs to start
;; "macro_30 --lsp" for it: M-x eglot in a source, or eglot-ensure below.

(define-derived-mode macro30-mode prog-mode "macro_30"
  "Major mode for sources of the macro_30 macro processor."
  (setq-local comment-start "; ")
  (setq-local comment-start-skip ";+\\s-*")
  (modify-syntax-entry ?\; "<" macro30-mode-syntax-table)
  (modify-syntax-entry ?\n ">" macro30-mode-syntax-table)
  (setq-local font-lock-defaults
              `(((,(regexp-opt '("macro" "mend" ".code") 'symbols) . font-lock-keyword-face)
                 (,(regexp-opt '("ADD" "SUB" "MULT" "JMP" "JNEG" "JPOS" "JZ" "LOAD" "STORE"
                                 "READ" "WRITE" "STOP" "CALL" "RET" "ORG" "CONST" "DB"
                                 "ENDP" "END")
                               'symbols)
                  . font-lock-builtin-face)
                 ("^[ \t,]*\\([^ \t,;:]+\\):" 1 font-lock-constant-face))
                nil t)))

(add-to-list 'auto-mode-alist '("\\.asm\\'" . macro30-mode))

(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs '(macro30-mode . ("macro_30" "--lsp"))))

(add-hook 'macro30-mode-hook #'eglot-ensure)

(provide 'macro30)
;;; macro30.el ends here
