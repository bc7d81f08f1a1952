tell application "Finder"
    if (count of Finder windows) = 0 then
        return "NO_WINDOW"
    end if
    set w to front Finder window
    set current view of w to icon view
    set opts to icon view options of w
    set arrangement of opts to arranged by name
    clean up w by name
    return "OK"
end tell