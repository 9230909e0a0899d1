# Completion for quarnel in bash: the commands, each command's options, and names of files and
# folders where they are asked for.

_quarnel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command='' word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        case $word in
        info | diff | export | import-heights | import-map)
            command=$word
            break
            ;;
        esac
    done

    case $prev in
    --tiles)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --scale)
        mapfile -t COMPREPLY < <(compgen -W '1 2 4 8 16 32 64' -- "$cur")
        return
        ;;
    --bytes)
        mapfile -t COMPREPLY < <(compgen -W 'first second both' -- "$cur")
        return
        ;;
    -o | --output | --png | --legend)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    esac

    local options
    case $command in
    info) options='--json --tiles --help' ;;
    diff) options='--map --heights --png --help' ;;
    export) options='--output --scale --heights --bytes --quiet --tiles --help' ;;
    import-heights) options='--force --quiet --help' ;;
    import-map) options='--legend --print-legend --force --quiet --help' ;;
    *) options='--tiles --help --version' ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [[ -z $command && $COMP_CWORD -eq 1 ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'info diff export import-heights import-map' -- "$cur"; compgen -f -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _quarnel quarnel
