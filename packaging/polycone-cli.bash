# bash completion for polycone-cli                         -*- shell-script -*-
# Installed as share/bash-completion/completions/polycone-cli.

_polycone_cli() {
    local cur prev
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="--format --input-format -o --output --sort-before --sort-after --threads
        --orbit --word-length --max-word-length --png --size --cube --progress -q --quiet
        --version -h --help"

    # --opt=value: bash splits the words at '=' (COMP_WORDBREAKS), unless
    # told otherwise; either way the value after the '=' is completed.
    if [[ $cur == = ]]; then
        cur=""
    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi
    case $prev in
    --format)
        COMPREPLY=($(compgen -W "report cdd ine ext json off obj stl" -- "$cur"))
        return
        ;;
    --input-format)
        # Inserted as t\!k: an interactive bash expands a bare ! from its
        # history ("!k: event not found"). File names are quoted by bash
        # itself (-o filenames).
        COMPREPLY=($(compgen -W "t!k ine ext" -- "${cur//\\/}"))
        COMPREPLY=("${COMPREPLY[@]//!/\\!}")
        return
        ;;
    --word-length)
        COMPREPLY=($(compgen -W "auto" -- "$cur"))
        return
        ;;
    -o | --output)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    --png)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -X '!*.png' -- "$cur") $(compgen -d -- "$cur"))
        return
        ;;
    --threads | --size)
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # The input: documents and cdd files, and folders to reach them.
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -X '!*.@(t!k|T!K|ine|INE|ext|EXT|txt)' -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _polycone_cli polycone-cli
