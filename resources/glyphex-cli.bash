# bash completion for glyphex-cli
# Subcommands, their options, the values of options that take a fixed set, and
# file names for the rest.

_glyphex_cli() {
    local cur prev words cword
    _init_completion || return

    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            convert | probe | presets | view | unpack)
                command=${words[i]}
                break
                ;;
        esac
    done

    case $prev in
        --algorithm)
            # The names the program's help lists, from its table of algorithms.
            local algorithms
            algorithms=$("${words[0]}" convert --help 2>/dev/null |
                sed -n 's/.*--algorithm [A-Z]*:{\([^}]*\)}.*/\1/p' | tr ',' ' ')
            COMPREPLY=($(compgen -W "$algorithms" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'bin c h bmp xbm stream' -- "$cur"))
            return
            ;;
        --fit)
            COMPREPLY=($(compgen -W 'stretch fit fill' -- "$cur"))
            return
            ;;
        --bar-color)
            COMPREPLY=($(compgen -W 'black white' -- "$cur"))
            return
            ;;
        --background)
            COMPREPLY=($(compgen -W 'white black lit unlit' -- "$cur"))
            return
            ;;
        --lvgl)
            COMPREPLY=($(compgen -W 'none 8 9' -- "$cur"))
            return
            ;;
        --decoder)
            COMPREPLY=($(compgen -W 'ffmpeg opencv' -- "$cur"))
            return
            ;;
        --c-layout)
            COMPREPLY=($(compgen -W 'flat frames' -- "$cur"))
            return
            ;;
        --set-bit)
            COMPREPLY=($(compgen -W 'lit dark' -- "$cur"))
            return
            ;;
        --preset)
            # The first word of each line the program lists, below its heading.
            local presets
            presets=$("${words[0]}" presets 2>/dev/null | awk 'NR > 1 && NF {print $1}')
            COMPREPLY=($(compgen -W "$presets" -- "$cur"))
            return
            ;;
        --size | --rate | --source-rate | --start | --end | --crop | --gray | --threshold | \
            --hold | --brightness | --contrast | --gamma | --rule | --name | --scale | \
            --lit-color | --unlit-color | --columns)
            # A value to type: nothing to offer.
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'convert probe presets view unpack --help --version' -- "$cur"))
        return
    fi

    if [[ $cur == -* ]]; then
        local options
        case $command in
            convert)
                # Every option its help lists, so a new setting completes at once.
                options="-o -q -v $("${words[0]}" convert --help 2>/dev/null |
                    grep -oE -- '(^|[ ,])--[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u)"
                ;;
            probe) options='--json --help' ;;
            presets) options='--help' ;;
            unpack) options='-o --output --max-bytes --help' ;;
            view)
                options='-o --output --size --rule --preset --rate --scale --set-bit
                    --lit-color --unlit-color --grid --each --force --columns --name --help'
                ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    [[ $command == presets ]] || _filedir
}
complete -F _glyphex_cli glyphex-cli
