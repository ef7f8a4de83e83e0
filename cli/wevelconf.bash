# bash completion for wevelconf: its command words, their options, the
# settings, and the worlds of ~/.wevelrc as the program itself lists them.

_wevelconf_worlds()
{
    # The list's second column is the name; a name never holds a blank.
    wevelconf list 2>/dev/null | tail -n +2 | cut -c4- | cut -d' ' -f1
}

_wevelconf()
{
    # Plain bash, so that it works with bash-completion's helpers or without.
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local -a words=("${COMP_WORDS[@]}")
    local cword=$COMP_CWORD

    local settings="visual isize more redef matching lcd"
    local common="--dry-run --client-commands --wait --mine --theirs --batch --"

    # The change being typed begins after the last "--".
    local start=1 i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == -- ]] && start=$((i + 1))
    done
    local command=${words[start]} sub=${words[start + 1]}
    local at=$((cword - start))

    case $prev in
    --after | --before)
        COMPREPLY=($(compgen -W "$(_wevelconf_worlds)" -- "$cur"))
        return ;;
    --batch | --file)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return ;;
    --wait | --host | --port | --type | --character | --rename | --name | --local-address)
        return ;;
    esac

    if ((at == 0)); then
        if ((start == 1)); then
            COMPREPLY=($(compgen -W "list show get settings set world --terminal --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "set world" -- "$cur"))
        fi
        return
    fi

    case $command in
    list) COMPREPLY=($(compgen -W "--json --show-passwords" -- "$cur")) ;;
    settings) COMPREPLY=($(compgen -W "--json" -- "$cur")) ;;
    show)
        if ((at == 1)); then
            COMPREPLY=($(compgen -W "$(_wevelconf_worlds)" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "--json --show-passwords" -- "$cur"))
        fi ;;
    get)
        if ((at == 1)); then
            COMPREPLY=($(compgen -W "$settings" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "--json" -- "$cur"))
        fi ;;
    set)
        if ((at == 1)); then
            COMPREPLY=($(compgen -W "$settings" -- "$cur"))
        elif ((at == 2)); then
            case $sub in
            visual | more | redef) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
            isize) COMPREPLY=($(compgen -W "1 2 3 4 5" -- "$cur")) ;;
            matching) COMPREPLY=($(compgen -W "glob simple regexp substr" -- "$cur")) ;;
            lcd)
                compopt -o filenames 2>/dev/null
                COMPREPLY=($(compgen -d -- "$cur")) ;;
            esac
        else
            COMPREPLY=($(compgen -W "$common" -- "$cur"))
        fi ;;
    world)
        if ((at == 1)); then
            COMPREPLY=($(compgen -W "add edit remove move duplicate" -- "$cur"))
            return
        fi
        local options="$common"
        case $sub in
        add) options+=" --type --character --password-stdin --ask-password --secure --direct --echo
                        --local-address --file --after --first --name" ;;
        edit) options+=" --host --port --type --character --password-stdin --ask-password --secure --no-secure
                         --direct --no-direct --echo --no-echo --local-address --file --rename" ;;
        move) options+=" --before --after" ;;
        esac
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
        elif ((at == 2)) && [[ $sub != add ]]; then
            COMPREPLY=($(compgen -W "$(_wevelconf_worlds)" -- "$cur"))
        fi ;;
    esac
} &&
    complete -F _wevelconf wevelconf
