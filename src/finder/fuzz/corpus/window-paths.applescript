tell application "Finder"
    set windowPaths to ""
    set windowCount to count of windows
    repeat with i from 1 to windowCount
        try
            set w to window i
            set t to target of w
            set p to POSIX path of (t as alias)
            if windowPaths is "" then
                set windowPaths to p
            else
                set windowPaths to windowPaths & "|||" & p
            end if
        end try
    end repeat
    return windowPaths
end tell