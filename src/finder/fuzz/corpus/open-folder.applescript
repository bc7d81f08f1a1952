tell application "Finder"
    activate
    open (POSIX file "/tmp/a \"b\" \\ c/" as alias)
    delay 1.0

    set targetWindow to missing value
    repeat with w in Finder windows
        try
            set winPath to POSIX path of (target of w as alias)
            if winPath ends with "/" then
                set winPath to text 1 thru -2 of winPath
            end if
            if winPath is "/tmp/a \"b\" \\ c" then
                set targetWindow to w
                exit repeat
            end if
        end try
    end repeat

    if targetWindow is missing value then
        if (count of Finder windows) > 0 then
            set targetWindow to front Finder window
        else
            return "NO_WINDOW"
        end if
    end if

    set current view of targetWindow to icon view
    set opts to icon view options of targetWindow
    set arrangement of opts to arranged by creation date
    clean up targetWindow by creation date
    return "OK"
end tell