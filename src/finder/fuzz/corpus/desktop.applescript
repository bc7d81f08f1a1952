tell application "Finder"
    tell icon view options of window of desktop
        set arrangement to arranged by size
    end tell
    clean up window of desktop by size
    return "OK"
end tell