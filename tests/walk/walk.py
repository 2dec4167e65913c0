#!/usr/bin/python3
"""The operator's main road through the staged program, driven from outside as a user would meet it:
a copy of the program folder started on its own X display, session bus and runtime folder, with
accessibility on, and worked only through its accessibility tree.

usage: walk.py --program-folder ZOL SCENARIO        (scenarios: main-road, signal-with-notice)
Exit 0 when the walk saw what it expected, 1 when not, 77 when this machine cannot run it."""
import argparse
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no cache files in the source tree
try:  # Debian's python3-pyatspi, for the system interpreter; without it the walk is skipped
    from accessible_program import AccessibleProgram, GLibError, WalkFailure, wait_for
except ImportError as missing:
    AccessibleProgram = None
    MISSING_DRIVER = f'pyatspi for {sys.executable} ({missing})'

SKIPPED = 77
SCENARIO_LIMIT_S = 100          # the whole walk of one scenario, start-up and shut-downs included
PROGRAM_END_LIMIT_S = 10        # a program asked to end by SIGTERM without any dialog open
SIGNAL_END_LIMIT_S = 5          # the same with a modal dialog open
PROJECT = 'walk.ybx'
SIGHT_ROOT = '视场[mockgrab]:sight1'


def die_with_parent():
    """In the child before exec: a walk that is killed takes its display, bus and program with it."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


# ---------------------------------------------------------------- outside: display, bus, folders

def start_display(timeout_s=15):
    """A private Xvfb on a display number it picks itself; (process, ':N')."""
    reader, writer = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(writer), '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
                            pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    os.close(writer)
    number = b''
    deadline = time.monotonic() + timeout_s
    try:
        while not number.endswith(b'\n'):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([reader], [], [], left)[0]:
                raise RuntimeError('Xvfb did not report its display in time')
            chunk = os.read(reader, 16)
            if not chunk:
                raise RuntimeError(f'Xvfb ended ({xvfb.wait()}) before it reported its display')
            number += chunk
    except BaseException:
        xvfb.kill()
        xvfb.wait()
        raise
    finally:
        os.close(reader)
    return xvfb, ':' + number.decode().strip()


def missing_tools():
    missing = [tool for tool in ('Xvfb', 'dbus-run-session') if not shutil.which(tool)]
    if AccessibleProgram is None:
        missing.append(MISSING_DRIVER)
    return missing


def walk_environment(root, display):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(('DBUS_', 'AT_SPI', 'WAYLAND_', 'QT_', 'XDG_'))}
    env.update(DISPLAY=display, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1',
               XDG_RUNTIME_DIR=os.path.join(root, 'run'), XDG_DATA_HOME=os.path.join(root, 'data'),
               XDG_CONFIG_HOME=os.path.join(root, 'config'), XDG_CACHE_HOME=os.path.join(root, 'cache'))
    return env


def stop_on_signal(number, _frame):
    raise SystemExit(128 + number)  # the clean-up below still ends the display, the bus and the program


def run_outside(program_folder, scenario):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, stop_on_signal)
    missing = missing_tools()
    if missing:
        print('walk skipped: missing ' + ', '.join(missing))
        return SKIPPED
    root = tempfile.mkdtemp(prefix='quelmark-walk-')
    shutil.copytree(program_folder, os.path.join(root, 'zol'), symlinks=True)
    os.mkdir(os.path.join(root, 'run'), 0o700)
    xvfb = inside = None
    ok = False
    bus_log = open(os.path.join(root, 'bus.log'), 'w+b')  # the bus daemons' chatter, shown on failure
    try:
        xvfb, display = start_display()
        inside = subprocess.Popen(['dbus-run-session', '--', sys.executable, os.path.abspath(__file__),
                                   '--inside', root, scenario],
                                  env=walk_environment(root, display), stdin=subprocess.DEVNULL, stderr=bus_log,
                                  start_new_session=True, preexec_fn=die_with_parent)
        try:
            ok = inside.wait(timeout=SCENARIO_LIMIT_S) == 0
        except subprocess.TimeoutExpired:
            print(f'walk {scenario}: not over after {SCENARIO_LIMIT_S} s; stopped')
    finally:
        if inside is not None:
            try:
                os.killpg(inside.pid, signal.SIGKILL)  # the bus, the driver, the program: all of it
            except ProcessLookupError:
                pass
            inside.wait()
        if xvfb is not None:
            xvfb.kill()
            xvfb.wait()
        if not ok:
            bus_log.seek(0)
            sys.stdout.write(bus_log.read()[-3000:].decode(errors='replace'))
        bus_log.close()
        shutil.rmtree(root, ignore_errors=True)
    return 0 if ok else 1


# ---------------------------------------------------------------- inside: the program and the walk

class Walk:
    """The copied program folder and the programs started from it; each is ended when the walk ends."""

    def __init__(self, root):
        self.root = root
        self.folder = os.path.join(root, 'zol')
        self.processes = []

    def path(self, name):
        return os.path.join(self.root, name)

    def write_settings(self, sections):
        with open(os.path.join(self.folder, 'plorin.ini'), 'w', newline='') as out:
            for section, keys in sections.items():
                out.write(f'[{section}]\r\n' + ''.join(f'{k}={v}\r\n' for k, v in keys.items()))

    def read_settings(self):
        sections, current = {}, None
        with open(os.path.join(self.folder, 'plorin.ini'), encoding='utf-8', errors='replace') as settings:
            for line in settings:
                line = line.strip()
                if line.startswith('[') and line.endswith(']'):
                    current = sections.setdefault(line[1:-1], {})
                elif '=' in line and current is not None:
                    key, _, value = line.partition('=')
                    current[key.strip()] = value.strip()
        return sections

    def start(self, *arguments):
        log = open(self.path(f'program-{len(self.processes) + 1}.log'), 'wb')
        process = subprocess.Popen([os.path.join(self.folder, 'quelmark'), *arguments], cwd=self.folder,
                                   stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                   preexec_fn=die_with_parent)
        log.close()
        self.processes.append(process)
        return process

    @staticmethod
    def ended_within(process, seconds):
        try:
            process.wait(timeout=seconds)
            return True
        except subprocess.TimeoutExpired:
            return False

    def stop(self, process):
        """SIGTERM, as a session end sends it; the program must end cleanly and in time."""
        process.send_signal(signal.SIGTERM)
        if not self.ended_within(process, PROGRAM_END_LIMIT_S):
            raise WalkFailure(f'the program still runs {PROGRAM_END_LIMIT_S} s after SIGTERM')
        if process.returncode != 0:
            raise WalkFailure(f'the program ended with {process.returncode} after SIGTERM')

    def end_all(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()

    def program_logs(self):
        for i in range(1, len(self.processes) + 1):
            with open(self.path(f'program-{i}.log'), errors='replace') as log:
                text = log.read()[-3000:]
            if text.strip():
                print(f'--- program {i} said:\n{text}')


def blob_passed(readings):
    """The blob tool's readings after a pass over the start-up image, whose tool area holds holes."""
    count = readings.get(('blob1', 'count'), '').split(',')[0].strip()
    return readings.get(('blob1', 'pass'), '').startswith('1') and count.isdigit() and int(count) > 0


def main_road(walk):
    """A tool placed and inspected once; the project saved, started again and shown as it was saved."""
    walk.write_settings({'COMMON': {'show_douknow': '0'}})
    program = AccessibleProgram(walk.start())
    wait_for('the start-up sight in the navigator', program.navigator, 30, lambda items: SIGHT_ROOT in items)
    program.press_tool('通用', '默认', role='check box')  # the inspection mode
    for button, item in (('常规', '物体提取:blob1'), ('检测直线', '直线拟合:lind1')):
        program.press_tool('检测算子', button)
        wait_for(f'{item} in the navigator', program.navigator, 10, lambda items, item=item: item in items)
    readings = wait_for('the readings of blob1', program.readings, 10, lambda rows: ('blob1', 'count') in rows)
    if blob_passed(readings):
        raise WalkFailure(f'blob1 reads as inspected before any inspection: {readings}')

    program.press_tool('运行', '检测当前')
    wait_for('the end of the single inspection in the log', program.log_lines, 15,
             lambda lines: any(line.startswith('检测结束') for line in lines))
    readings = program.readings()  # written before the log line was posted
    if not blob_passed(readings):
        raise WalkFailure(f'the readings after the single inspection are not its own: {readings}')

    program.press_tool('通用', '保存(S)', opens_modal=True)
    dialog = program.wait_for_dialog('另存为')
    program.type_into(dialog, '文件名称(N)：', walk.path(PROJECT))
    program.press_in(dialog, '保存(S)', opens_modal=True)
    wait_for('the title naming the saved project', program.title, 10, lambda title: PROJECT in title)
    if not os.path.isfile(walk.path(PROJECT)):
        raise WalkFailure('the title names the project but there is no file')
    saved = program.navigator()
    walk.stop(program.process)

    again = AccessibleProgram(walk.start(walk.path(PROJECT)))
    wait_for('the title naming the project it started on', again.title, 30, lambda title: PROJECT in title)
    try:
        wait_for('the navigator as it was saved', again.navigator, 10, lambda items: items == saved)
    except WalkFailure as failure:
        raise WalkFailure(f'{failure}\n  saved: {saved}') from None
    wait_for('the readings of the opened sight', again.readings, 10, lambda rows: ('blob1', 'count') in rows)
    walk.stop(again.process)


# what a user's earlier session left in the settings: the signal must not overwrite any of it
KEPT_SETTINGS = {
    'COMMON': {'save_log_wins_pos': '1', 'previous_work_mode': '-5', 'sub_work_mode': '0',
               'inspect_task_type': '2', 'sight_win_tile_type': '2'},
    'TOOLWIN': {'sight_navigator_visible': '1', 'inspect_panel_visible': '0', 'output_panel_visible': '0',
                'mvoperator_bar_visible': '1', 'mvlocater_bar_visible': '0', 'indicater_bar_visible': '1',
                'app_status_bar_visible': '1', 'common_tool_bar_visible': '1', 'play_bar_visible': '1',
                'control_edit_bar_visible': '0', 'sight_view_bar_visible': '1', 'easy_gauge_bar_visible': '1'},
}


def signal_with_notice(walk):
    """SIGTERM while the start-up notice is open ends the program in time and keeps the settings."""
    walk.write_settings({'COMMON': {'show_douknow': '1', **KEPT_SETTINGS['COMMON']},
                         'TOOLWIN': KEPT_SETTINGS['TOOLWIN']})
    program = AccessibleProgram(walk.start())
    program.wait_for_dialog('重要提示', 30)
    program.process.send_signal(signal.SIGTERM)
    if not walk.ended_within(program.process, SIGNAL_END_LIMIT_S):
        raise WalkFailure(f'the program still runs {SIGNAL_END_LIMIT_S} s after SIGTERM with the notice open')
    if program.process.returncode != 0:
        raise WalkFailure(f'the program ended with {program.process.returncode} after SIGTERM')
    stored = walk.read_settings()
    changed = [f'{section}/{key}: {value} became {stored.get(section, {}).get(key)}'
               for section, keys in KEPT_SETTINGS.items() for key, value in keys.items()
               if stored.get(section, {}).get(key) != value]
    if changed:
        raise WalkFailure('the settings changed: ' + '; '.join(changed))


SCENARIOS = {'main-road': main_road, 'signal-with-notice': signal_with_notice}


def run_inside(root, scenario):
    walk = Walk(root)
    try:
        SCENARIOS[scenario](walk)
    except (WalkFailure, GLibError) as failure:  # GLibError: the program stopped answering the bus
        print(f'walk {scenario} failed: {failure}')
        walk.end_all()
        walk.program_logs()
        return 1
    finally:
        walk.end_all()
    print(f'walk {scenario}: passed')
    return 0


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--program-folder')
    parser.add_argument('--inside', metavar='ROOT')
    parser.add_argument('scenario', choices=sorted(SCENARIOS))
    args = parser.parse_args()
    if args.inside:
        sys.exit(run_inside(args.inside, args.scenario))
    sys.exit(run_outside(args.program_folder, args.scenario))
