#!/usr/bin/env python3
"""Simulated serial devices for the drivers' tests and the demo.

Usage: serial_devices.py KIND PORT [--log FILE] [SWITCH ...]

KIND is velquor, coherent, oxxius, galvane, spectryx or pyxo; PORT is the device side of a
pseudo-terminal pair (socat), the driver opens the other side. Every command line received
is appended to the log file (the Pyxo accessory's commands end in CR alone; a bare CR is
logged as "<CR>"). Switches change the device's behaviour:

  silent          never answers
  keyoff          the safety key is off                      (lasers)
  interlock       the interlock is open                      (lasers)
  faults=N        "?F" reports a fault for the first N polls (coherent)
  lt_delay=MS     the answer line of "?LT" comes MS ms late  (coherent)
  split           answers arrive in two parts 150 ms apart   (lasers)
  sta=CODE        "?STA" answers CODE                        (coherent)
  short           the spectrum frame is cut short            (galvane, spectryx)
  nostart         the frame has no 0x80 start byte           (galvane)
  falling         the wavelengths fall along the pixels      (spectryx)
  stuck-shutter   the shutter does not close                 (velquor)
  garbled         the status row's power reads "9O.0"        (velquor)
  noise           every reply is random bytes of its length (the Galvane's probe excepted)
  equal           every pixel has the same wavelength        (spectryx)
"""

import math
import os
import random
import sys
import termios
import time
import tty


def lamp(n, peaks, base):
    """A smooth continuum with emission lines, as an integer list of n values."""
    out = []
    for i in range(n):
        x = i / (n - 1)
        v = base * (0.6 + 0.4 * math.sin(math.pi * x))
        for centre, height, width in peaks:
            v += height * math.exp(-0.5 * ((i - centre) / width) ** 2)
        out.append(int(round(v)))
    return out


class Device:
    # The byte that ends a command.
    END = b"\n"

    def __init__(self, switches):
        self.switches = switches

    def logged(self, cmd):
        return cmd

    def flag(self, name):
        return name in self.switches

    def value(self, name, default):
        for s in self.switches:
            if s.startswith(name + "="):
                return int(s.split("=", 1)[1])
        return default


class Velquor(Device):
    def __init__(self, switches):
        super().__init__(switches)
        self.running = False
        self.shutter_open = False
        self.percent = 50

    def answer(self, cmd):
        if cmd == "$ok?":
            return "ok\r\n"
        if cmd == "$gdata?":
            power = "9O.0" if self.flag("garbled") else "%.1f" % (self.percent * 1.2)
            fields = ["1" if self.running else "0", power, "152.3", "25.10",
                      "a", "b", "c", "d", "300.0", "e", "15.0", "35.0", "%d.0" % self.percent, "120.0",
                      "green" if self.running else "red", "0" if self.shutter_open else "1"]
            return "\t".join(fields) + "\r\n"
        if cmd == "$ls:on":
            self.running = True
        elif cmd == "$ls:of":
            self.running = False
        elif cmd == "$ls:sh:open":
            self.shutter_open = True
        elif cmd == "$ls:sh:block" and not self.flag("stuck-shutter"):
            self.shutter_open = False
        elif cmd.startswith("$ls:pw:per: "):
            self.percent = int(float(cmd[12:]))
        return "ok\r\n"


class Coherent(Device):
    def __init__(self, switches):
        super().__init__(switches)
        self.running = False
        self.setpoint = 50.0
        self.faults = self.value("faults", 0)

    def answer(self, cmd):
        a = self.reply(cmd)
        return cmd + "\r\n" + a + "\r\n"

    def reply(self, cmd):
        if cmd == "?F":
            if self.faults > 0:
                self.faults -= 1
                return "1"
            return "0"
        table = {"?LT": "Sapphire 488-20", "?HID": "CS12345.67", "?HH": " 1234:56", "?WAVE": "488",
                 "?BT": "25.5", "?PST": "30.5", "?P": "40.0", "?SP": "%.1f" % self.setpoint,
                 "?K": "0" if self.flag("keyoff") else "1",
                 "?FL": "External Interlock Fault" if self.flag("interlock") else "System OK"}
        if cmd in table:
            return table[cmd]
        if cmd == "?L":
            return "1" if self.running and not self.flag("keyoff") else "0"
        if cmd == "?STA":
            code = self.value("sta", 5 if self.running else 3)
            return str(code)
        if cmd in ("L=1", "L=0"):
            self.running = cmd == "L=1"
            return "OK"
        if cmd.startswith("P="):
            self.setpoint = float(cmd[2:])
            return "OK"
        return "?"


class Oxxius(Device):
    def __init__(self, switches):
        super().__init__(switches)
        self.running = True
        self.shutter_open = False
        self.percent = 80

    def answer(self, cmd):
        if cmd == "DL?":
            return ("Laser on" if self.running and not self.flag("keyoff") else "Laser off") + "\r\n"
        table = {"HID?": "OXX-4711", "INF?": "LBX-785", "?HH": "321", "?BT": "24.5", "?PST": "31.0",
                 "?IV": "1.95", "?P": "40", "?SP": "%d" % (self.percent // 2),
                 "KEY?": "1" if self.flag("keyoff") else "0", "INT?": "1" if self.flag("interlock") else "0",
                 "SH?": "1" if self.shutter_open else "0"}
        if cmd in table:
            return table[cmd] + "\r\n"
        if cmd in ("DL 1", "DL 0"):
            self.running = cmd == "DL 1"
        elif cmd in ("SH 1", "SH 0"):
            self.shutter_open = cmd == "SH 1"
        elif cmd.startswith("IP "):
            self.percent = int(cmd[3:])
        return "OK\r\n"


class Galvane(Device):
    PIXELS = 2048

    def __init__(self, switches):
        super().__init__(switches)
        self.exposure = 100

    def frame(self):
        counts = lamp(self.PIXELS, [(700, 30000, 3.0), (1400, 12000, 4.0)], 3000 * self.exposure / 100)
        counts = [max(0, min(65535, c)) for c in counts]
        out = bytearray()
        if self.flag("nostart"):
            out += b"\x01\x02\x03\x04\x05\x06\x07\x08"
            out.append(3)  # the first pixel, as a difference from 65535
            prev = 65538
            for c in counts[1:]:
                d = max(-127, min(127, c - prev))
                out.append(d & 0xFF)
                prev += d
        else:
            out += b"\x0a\x0d\x01"
            prev = None
            for c in counts:
                if prev is not None and -127 <= c - prev <= 127:
                    out.append((c - prev) & 0xFF)
                else:
                    out += bytes([0x80, c >> 8, c & 0xFF])
                prev = c
        if self.flag("short"):
            out = out[: len(out) // 2]
        return bytes(out)

    def answer(self, cmd):
        if cmd == "a":
            return "ACK\r\n"
        if cmd.startswith("I "):
            self.exposure = int(cmd[2:])
        elif cmd == "S":
            time.sleep(self.exposure / 1000.0)
            return self.frame()
        return ""


class Spectryx(Device):
    PIXELS = 1600
    WORDS = 3694

    def answer(self, cmd):
        if cmd != "v00000":
            return ""
        counts = lamp(self.PIXELS, [(500, 20000, 3.0), (1100, 9000, 5.0)], 2500)
        waves = [3500 + 4 * k for k in range(self.PIXELS)]  # tenths of nm: 350.0 to 989.6
        if self.flag("falling"):
            waves.reverse()
        if self.flag("equal"):
            waves = [5000] * self.PIXELS
        words = counts + waves + [0] * (self.WORDS - 2 * self.PIXELS)
        frame = bytes(w >> 8 for w in words) + bytes(w & 0xFF for w in words)
        if self.flag("short"):
            frame = frame[:3000]
        return frame


class Pyxo(Device):
    """The Pyxo system's accessory: "SAPC" sets it up, "SALO" switches it on, "SALS" off."""
    END = b"\r"

    def __init__(self, switches):
        super().__init__(switches)
        self.on = False

    def logged(self, cmd):
        return cmd if cmd else "<CR>"

    def answer(self, cmd):
        if not cmd:
            return ">"
        if cmd in ("SALO", "SALS"):
            self.on = cmd == "SALO"
        return "OK\r" if cmd in ("SAPC", "SALO", "SALS") else "?\r"


KINDS = {"velquor": Velquor, "coherent": Coherent, "oxxius": Oxxius, "galvane": Galvane, "spectryx": Spectryx, "pyxo": Pyxo}


def write_all(fd, data):
    while data:
        n = os.write(fd, data)
        data = data[n:]


def main():
    kind, port = sys.argv[1], sys.argv[2]
    args = sys.argv[3:]
    log_name = None
    if "--log" in args:
        i = args.index("--log")
        log_name = args[i + 1]
        del args[i:i + 2]
    device = KINDS[kind](args)
    fd = os.open(port, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[3] &= ~termios.ECHO
    termios.tcsetattr(fd, termios.TCSANOW, attrs)
    # The log appears once the device listens.
    log = open(log_name, "a", buffering=1) if log_name else None
    pending = b""
    rng = random.Random(66)
    while True:
        chunk = os.read(fd, 4096)
        if not chunk:
            break
        pending += chunk
        while device.END in pending:
            raw, pending = pending.split(device.END, 1)
            cmd = raw.rstrip(b"\r").decode("latin-1")
            if log:
                log.write(device.logged(cmd) + "\n")
            if device.flag("silent"):
                continue
            reply = device.answer(cmd)
            if isinstance(reply, str):
                reply = reply.encode("latin-1")
            if not reply:
                continue
            if device.flag("noise") and not (kind == "galvane" and cmd == "a"):
                reply = bytes(rng.randrange(256) for _ in reply)
            if kind == "coherent" and cmd == "?LT" and device.value("lt_delay", 0):
                echo_end = reply.index(b"\n") + 1
                write_all(fd, reply[:echo_end])
                time.sleep(device.value("lt_delay", 0) / 1000.0)
                reply = reply[echo_end:]
            if device.flag("split") and len(reply) > 4:
                half = len(reply) // 2
                write_all(fd, reply[:half])
                time.sleep(0.15)
                reply = reply[half:]
            write_all(fd, reply)


if __name__ == "__main__":
    try:
        main()
    except (KeyboardInterrupt, OSError):
        pass
