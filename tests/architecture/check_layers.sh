#!/usr/bin/env bash
# Dependencies point one way: the engine includes nothing above it, platform no game header,
# the game library nothing from content, tools or app, content nothing from tools or app; and the
# engine includes no operating-system header.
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

# The operating system reaches the engine only through engine::OperatingSystem, which each front
# end implements: the engine includes the C++ library and the libraries it wraps, nothing else.
# The preference store keeps the file lock it takes on its own database.
wrapped='sqlite3\.h|curl/|stb/|nlohmann/|cxxabi\.h'
hits=$(grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$root/engine" 2>/dev/null |
    grep -vE "#\s*include\s*<($wrapped)" |
    grep -vE '/PreferenceStore\.cpp:[0-9]+:\s*#\s*include\s*<(fcntl|unistd)\.h>')
if [ -n "$hits" ]; then
    echo "engine includes an operating-system header (use engine::OperatingSystem instead):"
    echo "$hits"
    fail=1
fi
exit $fail
