# bash completion for siftsort-tool: the commands, their options, the
# values of --format and --ratings, and data files (*.ss) or CSV sheets
# where a command takes a file; group and report take several.

_siftsort_tool_commands="rank why sensitivity stability report group export import"

# Appends the directories and the files ending in .EXT that begin with CUR.
_siftsort_tool_files() {
    local ext=$1 cur=$2
    if declare -F _filedir >/dev/null; then
        _filedir "$ext"
        return
    fi
    # Without bash-completion: the same, in either case, by a plain pattern.
    local pattern="" i c
    for ((i = 0; i < ${#ext}; i++)); do
        c=${ext:i:1}
        pattern+="[${c,}${c^}]"
    done
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$cur") $(compgen -f -X "!*.$pattern" -- "$cur"))
}

# The options of COMMAND, or those before any command.
_siftsort_tool_options() {
    case $1 in
        "") echo "--help --version" ;;
        export) echo "--ratings --bom --help" ;;
        import) echo "--force --help" ;;
        stability) echo "--format --within --jobs --first --help" ;;
        report) echo "--within --jobs --output --force --names --help" ;;
        group) echo "--format --names --within --jobs --output --help" ;;
        *) echo "--format --help" ;;
    esac
}

_siftsort_tool() {
    # The words up to the cursor, with "--format=json" as one word again:
    # bash splits it at the "=".
    local words=() i word
    for ((i = 0; i <= COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((${#words[@]} > 1)) && [[ $word == = || ${words[-1]} == *= ]]; then
            words[-1]+=$word
        else
            words+=("$word")
        fi
    done
    local cur=${words[-1]} prev=${words[-2]}
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi
    COMPREPLY=()

    case $prev in
        --format) COMPREPLY=($(compgen -W "text csv json markdown" -- "$cur")); return ;;
        --ratings) COMPREPLY=($(compgen -W "labels numbers" -- "$cur")); return ;;
        --names | --within | --jobs) return ;;  # names and numbers, no files
    esac
    [[ ${words[-1]} == --*=* ]] && return

    # The command, and how many of its arguments come before the word
    # being completed.
    local command="" arguments=0
    for ((i = 1; i < ${#words[@]} - 1; i++)); do
        case ${words[i]} in
            --format | --ratings | --names | --within | --jobs | -o | --output) ((i++)) ;;
            -*) ;;
            *) if [[ -z $command ]]; then command=${words[i]}; else ((arguments++)); fi ;;
        esac
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_siftsort_tool_options "$command")" -- "$cur"))
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "$_siftsort_tool_commands" -- "$cur")) ;;
        import)
            if ((arguments == 0)); then
                _siftsort_tool_files csv "$cur"
            elif ((arguments == 1)); then
                _siftsort_tool_files ss "$cur"
            fi
            ;;
        group | report)
            # Every member's file, and the consensus or page after -o.
            _siftsort_tool_files ss "$cur"
            ;;
        export | rank | why | sensitivity | stability)
            # why takes an object name after the file, which is not a file.
            ((arguments == 0)) && _siftsort_tool_files ss "$cur"
            ;;
    esac
}
complete -F _siftsort_tool siftsort-tool
