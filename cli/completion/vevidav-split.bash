# bash completion for vevidav-split: its options come from its own --help, read by
# bash-completion's _longopt as for GNU tools, so they can never differ from what it accepts.
complete -F _longopt vevidav-split
