/*
 * Runs an inline Python script that finds a process on the accessibility bus, walks its widgets
 * and prints the item names of each table it meets, ordered by screen x.
 */
#include "DolphinItems.h"

#include "XfceSession.h"

namespace quorvel::integration {

std::string dolphinItemsShown(const std::string& processId) {
    // The walk does not go below a table, and it stops at depth 14. A process id not on the bus
    // prints nothing.
    static const char* const script = R"(
import sys, gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi
panes = []
def walk(o, depth):
    for i in range(o.get_child_count() if depth < 14 else 0):
        c = o.get_child_at_index(i)
        if c is None:
            continue
        if c.get_role_name() == 'table':
            x = c.get_component_iface().get_extents(Atspi.CoordType.SCREEN).x
            panes.append((x, ' '.join(c.get_child_at_index(j).get_name() for j in range(c.get_child_count()))))
        elif c.get_role_name() not in ('menu bar', 'tool bar', 'page tab list'):
            walk(c, depth + 1)
desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app is not None and app.get_process_id() == int(sys.argv[1]):
        walk(app, 0)
for x, names in sorted(panes):
    print(names)
)";
    // With -c, the process id arrives as sys.argv[1]. The exit status is dropped, so callers
    // compare the text.
    return runProgram({"/usr/bin/python3", "-W", "ignore", "-c", script, processId}).out;
}

}  // namespace quorvel::integration
