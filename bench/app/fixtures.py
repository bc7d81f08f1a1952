"""What the benchmarks start from: Quorvel's preferences with the scripts
folder already granted, folders of empty files, and Finder stand-in states
made by the build's own quorvel-finder."""

import os
import plistlib
import struct
import subprocess


def bookmark(path):
    """A folder bookmark as Quorvel's Linux bookmark service writes it."""
    info = os.stat(path)
    encoded = path.encode()
    return b"QVBM" + bytes([1]) + struct.pack("<QQI", info.st_dev, info.st_ino, len(encoded)) + encoded


def seed_preferences(session, monitor=True):
    scripts = session.path(".local/share/quorvel/Application Scripts")
    os.makedirs(scripts, exist_ok=True)
    preferences = {
        "scriptsFolderBookmark": bookmark(scripts),
        "autoAlignOnFolderOpen": monitor,
        "showNotifications": True,
    }
    folder = session.path(".config/quorvel")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "com.quorvel.app.plist"), "wb") as out:
        plistlib.dump(preferences, out, fmt=plistlib.FMT_BINARY)


def make_folders(root, windows, files):
    """windows folders of files empty files each, made once and kept (a
    marker file says the tree is complete); answers the folders' paths."""
    folders = [os.path.join(root, "w%03d" % i) for i in range(windows)]
    marker = os.path.join(root, ".complete-%dx%d" % (windows, files))
    if not os.path.exists(marker):
        for folder in folders:
            os.makedirs(folder, exist_ok=True)
            for n in range(files):
                # Names of mixed case and kind, as a real folder has.
                name = os.path.join(folder, "File %05d%s" % (n, (".txt", ".png", ".PDF", "", ".tar.gz")[n % 5]))
                os.close(os.open(name, os.O_WRONLY | os.O_CREAT, 0o644))
        with open(marker, "w"):
            pass
    return folders


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def finder(session, finder_binary, *arguments):
    done = subprocess.run([finder_binary] + list(arguments), env=session.env, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("quorvel-finder %s: %s%s" % (" ".join(arguments), done.stdout, done.stderr))
    return done.stdout


def open_windows(session, finder_binary, folders, arranged, front_application):
    """Opens a window on each folder in one script (arranged by name when
    asked), then puts the application in front (Finder itself when None)."""
    lines = ['tell application "Finder"']
    lines += ["    open POSIX file " + quoted(folder) for folder in folders]
    if arranged:
        lines += [
            "    repeat with w in every Finder window",
            "        set current view of w to icon view",
            "        set arrangement of icon view options of w to arranged by name",
            "        clean up w by name",
            "    end repeat",
        ]
    lines += ['    return "OK"', "end tell", ""]
    script = os.path.join(session.root, "open-windows.applescript")
    with open(script, "w") as out:
        out.write("\n".join(lines))
    finder(session, finder_binary, "run", script)
    if front_application:
        finder(session, finder_binary, "front", front_application)
    else:
        finder(session, finder_binary, "activate")
