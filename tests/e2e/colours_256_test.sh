# On a terminal with 256 colours the PC's sixteen colours are drawn as the
# nearest entries 16 to 255 of the palette (which terminal themes leave
# alone), never as the themed colours 0 to 15: tmux, told the terminal is
# tmux-256color or screen-256color, keeps each cell's 38;5;N and 48;5;N,
# and capture-pane reads them back.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
E2E_PALETTE=raw

# PC colour number -> the nearest palette entry.
NEAREST=(16 19 34 37 124 127 130 248 240 63 83 87 203 207 227 231)

for type in tmux-256color screen-256color; do
    e2e_step "TERM=$type"
    _e2e_tmux kill-server 2>/dev/null
    e2e_start -e TERM=$type
    e2e_wait_for "<Press any key>"
    e2e_keys Space
    e2e_wait_gone "<Press any key>"
    e2e_wait_for "╡ Press <F10> For Menu ╞"
    e2e_keys IC
    e2e_type "Price"
    e2e_keys Enter Enter Enter
    e2e_wait_cells 9 10 5 "Price"
    # "FG BG -" for PC colours fg on bg.
    expect_look() {  # row col pc_fg pc_bg what
        local look
        look=$(e2e_style_at "$1" "$2")
        [ "$look" = "${NEAREST[$3]} ${NEAREST[$4]} -" ] ||
            e2e_fail "$type: $5 looks '$look', expected '${NEAREST[$3]} ${NEAREST[$4]} -'"
    }
    expect_look 0 3 1 3 "a menu row hot letter (blue on cyan)"
    expect_look 0 2 15 3 "the menu row (bright white on cyan)"
    expect_look 7 10 15 1 "the card's text (bright white on blue)"
    expect_look 9 10 15 0 "the criteria bar (bright white on black)"
    expect_look 23 0 7 0 "the plain cells (light grey on black)"
    # Every colour on the screen is one of the sixteen.
    for c in $(e2e_colours_used); do
        case " ${NEAREST[*]} " in *" $c "*) ;; *) e2e_fail "$type: colour $c is not one of the PC's" ;; esac
    done
    e2e_keys C-c
    e2e_expect_status 0
done

echo "PASS"
