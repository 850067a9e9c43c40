#!/usr/bin/python3
"""A Modbus master for the server tests: one request per run, the answer on one line.

usage: modbus_master.py PORT rtu|ascii SERVER OPERATION ARGS... [, OPERATION ARGS...]...
  read-coils | read-discrete | read-holding | read-input  ADDRESS COUNT
  write-coil ADDRESS 0|1     write-register ADDRESS VALUE     write-registers ADDRESS VALUE...
  raw HEXBYTES               (sends the bytes as they are and prints what comes back)
  sleep MS                   (waits between operations)
Prints "ok V..." (values of a read, nothing after a write), "exception N", "silence" or
"error TEXT". Every wait is bounded by the time-out.
"""
import sys
import time

TIMEOUT = 2.0
# Pseudo-terminals refuse parity settings: the line runs 19200 baud without parity.


def raw(port, hexbytes):
    import serial
    with serial.Serial(port, 19200, timeout=0.3) as line:
        line.write(bytes.fromhex(hexbytes))
        line.flush()
        reply = b""
        # A server answers within a second or not at all.
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            chunk = line.read(256)
            if chunk:
                reply += chunk
            elif reply:
                break
        print("reply " + reply.hex() if reply else "silence")


def request(port, mode, server, op, args):
    from pymodbus.client import ModbusSerialClient
    from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer
    framer = ModbusAsciiFramer if mode == "ascii" else ModbusRtuFramer
    client = ModbusSerialClient(port=port, framer=framer, baudrate=19200, timeout=TIMEOUT, retries=0)
    if not client.connect():
        print("error cannot open " + port)
        return
    try:
        numbers = [int(a) for a in args]
        calls = {
            "read-coils": lambda: client.read_coils(numbers[0], numbers[1], slave=server),
            "read-discrete": lambda: client.read_discrete_inputs(numbers[0], numbers[1], slave=server),
            "read-holding": lambda: client.read_holding_registers(numbers[0], numbers[1], slave=server),
            "read-input": lambda: client.read_input_registers(numbers[0], numbers[1], slave=server),
            "write-coil": lambda: client.write_coil(numbers[0], bool(numbers[1]), slave=server),
            "write-register": lambda: client.write_register(numbers[0], numbers[1], slave=server),
            "write-registers": lambda: client.write_registers(numbers[0], numbers[1:], slave=server),
        }
        response = calls[op]()
        code = getattr(response, "exception_code", None)
        if code is not None:
            print("exception %d" % code)
        elif response.isError():
            print("silence")
        elif op.startswith("read-"):
            values = response.registers if hasattr(response, "registers") and op in ("read-holding", "read-input") \
                else [int(b) for b in response.bits[:numbers[1]]]
            print("ok " + " ".join(str(v) for v in values))
        else:
            print("ok")
    except Exception as e:  # the master's own failures are reported, not raised
        print("error " + str(e).replace("\n", " "))
    finally:
        client.close()


def main():
    port, mode, server = sys.argv[1], sys.argv[2], int(sys.argv[3])
    operations = [[]]
    for word in sys.argv[4:]:
        if word == ",":
            operations.append([])
        else:
            operations[-1].append(word)
    for op, *args in operations:
        if op == "raw":
            raw(port, args[0])
        elif op == "sleep":
            time.sleep(int(args[0]) / 1000.0)
        else:
            request(port, mode, server, op, args)
        sys.stdout.flush()


if __name__ == "__main__":
    main()
