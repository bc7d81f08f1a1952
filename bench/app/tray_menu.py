"""A tray item's menu over com.canonical.dbusmenu, as a panel reads it: the
layout, items found by their label, opening and clicking."""

from gi.repository import GLib

MENU = "com.canonical.dbusmenu"


def open_menu(session, item, unpack=True):
    """AboutToShow then GetLayout, as a panel does when the user clicks: the
    tree of (id, properties, children), or the answer as it came when the
    time taken is what matters."""
    session.call(item, "/MenuBar", MENU, "AboutToShow", GLib.Variant("(i)", (0,)), "(b)", unpack=unpack)
    layout = session.call(item, "/MenuBar", MENU, "GetLayout", GLib.Variant("(iias)", (0, -1, [])),
                          "(u(ia{sv}av))", unpack=unpack)
    return layout[1] if unpack else layout


def entries(tree):
    """The menu's entries in the form the bare tray app builds its menu from."""
    result = []
    for _, properties, children in tree[2]:
        if properties.get("type") == "separator":
            result.append({"separator": True})
            continue
        entry = {"label": properties.get("label", "")}
        if children:
            entry["children"] = entries((0, properties, children))
        if properties.get("toggle-type") == "checkmark":
            entry["checkable"] = True
            entry["checked"] = properties.get("toggle-state") == 1
        if properties.get("enabled") is False:
            entry["enabled"] = False
        result.append(entry)
    return result


def count_entries(tree):
    return sum(1 + count_entries(child) for child in tree[2])


def find_item(tree, label):
    """The id of the first entry whose label holds the text, depth first."""
    for child in tree[2]:
        if label in child[1].get("label", ""):
            return child[0]
        found = find_item(child, label)
        if found is not None:
            return found
    return None


def click(session, item, item_id):
    session.call(item, "/MenuBar", MENU, "Event",
                 GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("i", 0), 0)), None)
