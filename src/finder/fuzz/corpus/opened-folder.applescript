tell application "Finder"
    set windowCount to count of windows
    repeat with i from 1 to windowCount
        try
            set w to window i
            try
                set t to target of w
                set winPath to POSIX path of (t as alias)
                if winPath ends with "/" then
                    set winPath to text 1 thru -2 of winPath
                end if
                if winPath is "/" then
                    set current view of w to icon view
                    set opts to icon view options of w
                    set arrangement of opts to arranged by name
                    clean up w by name
                    exit repeat
                end if
            end try
        end try
    end repeat
    return "OK"
end tell