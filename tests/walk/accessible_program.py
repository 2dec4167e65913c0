"""The running program as its accessibility tree shows it: toolbar buttons, dialogs, the navigator,
the readings table and the title, each waited for with a time limit."""
import time

import pyatspi
from gi.repository import Atspi, GLib

GLibError = GLib.GError

PROGRAM_NAME = 'quelmark'
REPLY_MS = 20000          # an ordinary call: the program answers at once unless it is stuck
MODAL_REPLY_MS = 1500     # a press that opens a modal dialog is answered only when the dialog closes


class WalkFailure(Exception):
    """A step of the walk did not see what it expected."""


def wait_for(what, probe, timeout_s, accept=bool):
    """Polls probe() until accept() takes its value and returns that value; WalkFailure after
    timeout_s, naming what was awaited and the last value seen."""
    deadline = time.monotonic() + timeout_s
    last = None
    while True:
        try:
            last = probe()
        except GLibError as error:  # an object that went away while it was read
            last = error
        else:
            if accept(last):
                return last
        if time.monotonic() > deadline:
            raise WalkFailure(f'{what}: not seen within {timeout_s:g} s (last seen: {last!r})')
        time.sleep(0.1)


def nodes(node, depth=0, max_depth=16):
    """The node and everything under it, depth first."""
    if node is None:
        return
    yield node
    if depth >= max_depth:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child, depth + 1, max_depth)


def find(root, role, name=None, contains=None):
    """The first node of that role (and name, or a name containing `contains`) under root."""
    for node in nodes(root):
        try:
            if node.getRoleName() != role:
                continue
            if name is not None and node.name != name:
                continue
            if contains is not None and contains not in (node.name or ''):
                continue
            return node
        except GLibError:
            continue
    return None


class AccessibleProgram:
    """The program's application node on the accessibility bus and the steps an operator takes."""

    def __init__(self, process, timeout_s=30):
        Atspi.set_timeout(REPLY_MS, REPLY_MS)
        self.process = process
        self.app = wait_for('the program on the accessibility bus', self._find_application, timeout_s)

    def _find_application(self):
        if self.process.poll() is not None:
            raise WalkFailure(f'the program ended with {self.process.returncode} before it was seen')
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == PROGRAM_NAME and app.get_process_id() == self.process.pid:
                return app
        return None

    # --- windows ---
    def top_level(self, role, name=None, contains=None):
        for i in range(self.app.childCount):
            node = self.app.getChildAtIndex(i)
            if node is not None and node.getRoleName() == role and \
                    (name is None or node.name == name) and (contains is None or contains in (node.name or '')):
                return node
        return None

    def main_window(self):
        return self.top_level('frame', contains='Velto')

    def title(self):
        window = self.main_window()
        return window.name if window else ''

    def wait_for_dialog(self, title, timeout_s=15):
        return wait_for(f'the dialog "{title}"', lambda: self.top_level('dialog', title), timeout_s)

    # --- presses ---
    @staticmethod
    def _do_default_action(node, opens_modal):
        action = node.queryAction()
        if not opens_modal:
            action.doAction(0)
            return
        # the program answers the press only once the dialog it opens has closed
        Atspi.set_timeout(MODAL_REPLY_MS, REPLY_MS)
        try:
            action.doAction(0)
        except GLibError:
            pass
        finally:
            Atspi.set_timeout(REPLY_MS, REPLY_MS)

    def press_tool(self, bar, name, role='push button', opens_modal=False, timeout_s=10):
        """Presses the button of that name on the named toolbar once it is there and enabled."""
        def enabled_button():
            toolbar = find(self.main_window(), 'tool bar', bar)
            button = find(toolbar, role, name) if toolbar else None
            return button if button and button.getState().contains(pyatspi.STATE_ENABLED) else None
        button = wait_for(f'the enabled button "{name}" on the toolbar "{bar}"', enabled_button, timeout_s)
        self._do_default_action(button, opens_modal)

    def press_in(self, dialog, name, opens_modal=False):
        button = find(dialog, 'push button', name)
        if button is None:
            raise WalkFailure(f'no button "{name}" in the dialog "{dialog.name}"')
        self._do_default_action(button, opens_modal)

    @staticmethod
    def type_into(dialog, field_name, text):
        field = find(dialog, 'text', field_name)
        if field is None:
            raise WalkFailure(f'no field "{field_name}" in the dialog "{dialog.name}"')
        field.queryEditableText().setTextContents(text)

    # --- panes ---
    def _cells(self, pane, role):
        frame = find(self.main_window(), 'frame', pane)
        holder = find(frame, role, pane) if frame else None
        if holder is None:
            return None
        return [node.name for node in nodes(holder) if node.getRoleName() in ('table cell', 'tree item')]

    def navigator(self):
        """The navigator's items, top to bottom (roots, groups and elements alike)."""
        return self._cells('视场导航', 'tree') or []

    def log_lines(self):
        """The lines of the output pane's log page."""
        frame = find(self.main_window(), 'frame', '输出')
        log = find(frame, 'list') if frame else None
        return [node.name for node in nodes(log) if node.getRoleName() == 'list item'] if log else []

    def readings(self):
        """The readings table as {(element, reading name): value}."""
        cells = self._cells('控件读数', 'table') or []
        return {(cells[i], cells[i + 1]): cells[i + 2] for i in range(0, len(cells) - 3, 4)}
