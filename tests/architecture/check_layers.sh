#!/usr/bin/env bash
# Dependencies point one way: the engine includes nothing above it, platform no game header,
# the game library nothing from content, tools or app, content nothing from tools or app.
set -u
root="$1"
fail=0
check() {
    local folder="$1" pattern="$2"
    local hits
    hits=$(grep -rnE "#include \"($pattern)/" "$root/$folder" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "$folder includes what it may not use:"
        echo "$hits"
        fail=1
    fi
}
check engine "platform|game|player|shop|services|promo|content|tools|app"
check platform "game|player|shop|services|promo|content|tools|app"
for f in game player shop services promo; do check "$f" "platform|content|tools|app"; done
check content "platform|tools|app"
exit $fail
