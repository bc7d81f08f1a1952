tell application "Finder"
    -- Aligner le bureau
    tell icon view options of window of desktop
        set arrangement to arranged by modification date
    end tell
    clean up window of desktop by modification date

    -- Aligner toutes les fenêtres ouvertes
    set windowList to every Finder window
    repeat with w in windowList
        try
            set current view of w to icon view
            set opts to icon view options of w
            set arrangement of opts to arranged by modification date
            clean up w by modification date
        end try
    end repeat

    return "OK"
end tell