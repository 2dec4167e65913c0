// A Modbus RTU master over our own serial port, speaking through libmodbus on the port's fd.
#pragma once

#include "CDevice.h"
#include "SerialPort.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

struct _modbus;

/// Modbus RTU master. libmodbus speaks on SerialPort's fd (modbus_set_socket): we never call
/// modbus_connect, which would set its own line (9600 for 14400, 8 data bits for 4), nor
/// modbus_close, which would restore a termios it never saved and close our fd. Error recovery
/// stays off, and input is flushed before each request, so a late reply never answers the next.
///
/// Memory types are function codes: 1, 5 and 15 address coils, 3, 6 and 16 holding registers,
/// 2 (discrete inputs) and 4 (input registers) are read-only. Data types: 0 bool, 1 byte,
/// 2 short, 3 int, 4 float; int and float take two registers, high word first; coils carry only
/// bool and byte values (nonzero is on).
///
/// Thread: any. One transaction lock covers each request and its reply, so a trigger poll and a
/// script's call never mix frames. Open and Close on the owner's thread.
class ModbusRtu : public CDevice {
public:
    ModbusRtu();
    ~ModbusRtu() override;
    ModbusRtu(const ModbusRtu&) = delete;
    ModbusRtu& operator=(const ModbusRtu&) = delete;

    /// Opens `path` for the slave `station` (0..247) with replies awaited for `timeout`.
    bool Open(const std::string& path, const LineSettings& settings, int station,
              std::chrono::milliseconds timeout, std::string* error);
    /// Idempotent.
    void Close() override;
    bool IsOpen() const override;

    /// Reads one value of `dataType` at `address`; false on a time-out, a bad reply or bad codes.
    bool ReadValue(int memType, int dataType, int address, double* value) override;
    /// Writes `values` to consecutive addresses from `address` (start + i, start + 2i for int and
    /// float). Function codes 15 and 16 send one block; 5 and 6 one request per value, except a
    /// 32-bit value with 6, which goes as two registers through 16. False when any request fails.
    bool WriteValues(int memType, int dataType, int address, const std::vector<double>& values) override;
    /// The raw registers of a block read or write, for callers that need them.
    bool ReadRegisters(int memType, int address, int count, std::vector<unsigned short>* out);

    /// The text of the last failure.
    std::string LastError() const;

private:
    bool Check(int rc, int expected, const char* what);
    bool WriteBits(int memType, int address, const std::vector<double>& values);

    SerialPort m_port;
    _modbus* m_ctx = nullptr;
    mutable std::mutex m_transaction;  // guards m_ctx's traffic and m_lastError
    std::string m_lastError;
};

/// The registers one value takes, high word first.
std::vector<unsigned short> EncodeRegisters(int dataType, double value);
/// The value `registers` (as many as the type takes) hold.
double DecodeRegisters(int dataType, const unsigned short* registers);
/// 1 for bool, byte and short, 2 for int and float, 0 for an unknown type.
int RegistersPerValue(int dataType);
