# bash completion for glyphex, the window
# Its options, the languages --lang takes, and the videos and pictures it opens.

_glyphex() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        --lang)
            COMPREPLY=($(compgen -W 'en zh' -- "$cur"))
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--lang --fresh --help --help-all --version' -- "$cur"))
        return
    fi
    _filedir '@(mp4|mov|mkv|webm|avi|mpg|flv|wmv|rmvb|gif|png|jpg|jpeg|bmp|tif|tiff|webp)'
}
complete -F _glyphex glyphex
