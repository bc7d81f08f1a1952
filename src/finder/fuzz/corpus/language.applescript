-- language features around the Finder scripts
set out to ""
repeat with i from 3 to 1 by -1
    if i = 2 then
        set out to out & "two"
    else if i > 2 then
        set out to out & "\"big\"\t"
    else
        exit repeat
    end if
end repeat
try
    set out to text 1 thru -2 of ""
end try
tell application "Finder"
    set n to count of windows
    if n > 0 then set w to window 1
    tell icon view options of window of desktop
        set arrangement to not arranged
    end tell
end tell
return out
