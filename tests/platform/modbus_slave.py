# An independent Modbus RTU slave for the tests: pymodbus on one end of a socat pair.
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusRtuFramer

port = sys.argv[1]
block = lambda: ModbusSequentialDataBlock(0, [0] * 100)
slave = ModbusSlaveContext(di=block(), co=block(), hr=ModbusSequentialDataBlock(0, [0, 1] + [0] * 98), ir=block(), zero_mode=True)
context = ModbusServerContext(slaves={1: slave}, single=False)
print("ready", flush=True)
StartSerialServer(context=context, framer=ModbusRtuFramer, port=port, baudrate=9600, bytesize=8, parity="N", stopbits=1, timeout=0.05)
