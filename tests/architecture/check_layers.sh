#!/usr/bin/env bash
# Dependencies point one way: the engine includes nothing above it, platform no game header (and
# its shared GL ES folder nothing of a front end), the game library nothing from content, tools or
# app, content nothing from tools or app, app nothing from tools; and
# none of the engine, the game library or content includes an operating-system header.
set -u
root="${1%/}"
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
# What both front ends share stands on the engine alone; the headless system knows no front end.
check platform/gles "platform/(desktop|web|headless|posix|adsdk|javabridge)"
check platform/headless "platform/(desktop|web|gles)"
for f in game player shop services promo; do check "$f" "platform|content|tools|app"; done
check content "platform|tools|app"
# What ships does not link the tools that stay behind (the local publisher host, the balance report).
check app "tools"

# The game library's own order, lowest first: services (the registry, adverts, analytics,
# reminders, the advert gate), promo (consent form, house adverts, more games), shop (catalogue
# items and the shop screen), game (the game's flow, tower, rings, camera), player (the
# character); content builds on all of them. A folder includes only those below it, except
# where the game itself makes a lower part reach a higher one; those few are named here, file and
# header, and any other include upwards fails, as does a name here that no longer holds.
order=(services promo shop game player)
allowed_upward=(
    # The registry makes the house-advert manager, as it makes every service.
    "services/PluginInterface.cpp promo/BQHouseAdManager.h"
    # GameManager.instance: a watched video pays, the consent form waits out a run, the shop
    # takes coins and closes.
    "services/VideoRewardHelper.cpp game/GameManager.h"
    "promo/BQConsentForm.cpp game/GameManager.h"
    "shop/ShopManager.cpp game/GameManager.h"
    # The character: the shop dresses it, the game's flow starts, follows and resets it.
    "shop/ShopManager.cpp player/CharacterMovement.h"
    "game/CameraMovement.cpp player/CharacterMovement.h"
    "game/GameManager.cpp player/CharacterMovement.h"
    "game/PlatformController.cpp player/CharacterMovement.h"
)
rank() {
    local i
    for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && echo "$i" && return; done
    echo -1
}
found_upward=()
for from in "${order[@]}"; do
    while IFS=: read -r file _ header; do
        [ -n "$file" ] || continue
        to="${header%%/*}"
        [ "$(rank "$to")" -gt "$(rank "$from")" ] || continue
        pair="${file#"$root"/} $header"
        found_upward+=("$pair")
        if ! printf '%s\n' "${allowed_upward[@]}" | grep -qxF "$pair"; then
            echo "$from sits below $to in the game library's order (README, Folders):" \
                "${file#"$root"/} includes $header"
            fail=1
        fi
    done < <(grep -rnoE '#include "(services|promo|shop|game|player)/[^"]+"' "$root/$from" |
        sed -E 's/#include "([^"]+)"/\1/')
done
for pair in "${allowed_upward[@]}"; do
    if ! printf '%s\n' "${found_upward[@]}" | grep -qxF "$pair"; then
        echo "the named upward include \"$pair\" is gone: take it off the list"
        fail=1
    fi
done

# The operating system, the file system, the network and storage reach these folders only through
# the engine's ports (engine/ports/), which platform/ implements. So they include the C++ library,
# whose headers have no '.' or '/' in their names, and only the libraries given here; any other
# <...> header (fcntl.h, unistd.h, sys/..., dirent.h, pthread.h, sqlite3.h, curl/...) fails.
check_system_headers() {
    local allowed="$1"
    shift
    local folder hits
    for folder in "$@"; do
        hits=$(grep -rnE '^\s*#\s*include\s*<[^>]*[./][^>]*>' "$root/$folder" 2>/dev/null |
            grep -vE "#\s*include\s*<($allowed)")
        if [ -n "$hits" ]; then
            echo "$folder includes a header of the operating system or of a library behind a port" \
                "(use engine/ports/ instead):"
            echo "$hits"
            fail=1
        fi
    done
}
# Pictures, JSON and the names of exception types.
check_system_headers 'stb/|nlohmann/|cxxabi\.h>' engine
# JSON and XML for what the hosts send.
check_system_headers 'nlohmann/|pugixml\.hpp>|cxxabi\.h>' game player shop services promo content

# Files are the file-system port's alone (it refuses links and pipes in the data folder): these
# folders use neither the C++ library's file streams and file system nor the C library's files.
check_file_calls() {
    local folder hits
    for folder in "$@"; do
        hits=$( (grep -rnE '^\s*#\s*include\s*<(filesystem|fstream|ifstream|ofstream)>' \
            "$root/$folder"
            grep -rnE '\bstd::(filesystem|[io]?fstream|filebuf)\b' "$root/$folder"
            grep -rnE '\b(fopen|freopen|fdopen|tmpfile|tmpnam|fread|fwrite|fclose|fgets|fseek|ftell|rename)\s*\(' \
                "$root/$folder"
            grep -rnE '\bstd::remove\s*\(([^,()]|\([^()]*\))*\)' "$root/$folder") 2>/dev/null | sort -u)
        if [ -n "$hits" ]; then
            echo "$folder reaches files past the file-system port (use engine::FileSystem):"
            echo "$hits"
            fail=1
        fi
    done
}
check_file_calls engine game player shop services promo content
exit $fail
