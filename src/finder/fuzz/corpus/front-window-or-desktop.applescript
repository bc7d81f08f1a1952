tell application "Finder"
    set windowCount to count of Finder windows

    if windowCount > 0 then
        set w to front Finder window
        set current view of w to icon view
        set opts to icon view options of w
        set arrangement of opts to arranged by kind
        clean up w by kind
        return "WINDOW"
    else
        tell icon view options of window of desktop
            set arrangement to arranged by kind
        end tell
        clean up window of desktop by kind
        return "DESKTOP"
    end if
end tell