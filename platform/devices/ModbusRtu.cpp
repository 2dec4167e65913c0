// Modbus RTU master over libmodbus on our serial fd.
#include "ModbusRtu.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <modbus.h>

namespace {

// Modbus function codes: 1 reads coils, 5 writes one coil, 15 writes several.
bool IsCoilType(int memType) { return memType == 1 || memType == 5 || memType == 15; }
// 3 reads holding registers, 6 writes one register, 16 writes several.
bool IsRegisterType(int memType) { return memType == 3 || memType == 6 || memType == 16; }

std::uint16_t ToWord(double value)
{
    if (!std::isfinite(value)) return 0;
    // Truncates toward zero through int32 and keeps the low 16 bits, so -1 gives 65535 and 70000
    // gives 4464.
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(std::trunc(value)));
}

}  // namespace

// Bool, byte and short take one register, int and float two; 0 marks an unknown type, which the
// callers reject.
int RegistersPerValue(int dataType)
{
    if (dataType >= 0 && dataType <= 2) return 1;
    if (dataType == 3 || dataType == 4) return 2;
    return 0;
}

std::vector<unsigned short> EncodeRegisters(int dataType, double value)
{
    switch (dataType) {
    // Any nonzero value, negative ones included, gives 1.
    case 0: return {static_cast<unsigned short>(value != 0 ? 1 : 0)};
    case 1: return {static_cast<unsigned short>(ToWord(value) & 0xFF)};
    case 2: return {ToWord(value)};
    case 3: {
        const double clamped = std::isfinite(value) ? std::fmax(-2147483648.0, std::fmin(2147483647.0, value)) : 0;
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(clamped));
        // High word first: 65536 gives {1, 0} and -1 gives {65535, 65535}.
        return {static_cast<unsigned short>(bits >> 16), static_cast<unsigned short>(bits & 0xFFFF)};
    }
    case 4: {
        const float f = static_cast<float>(value);
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        // The float's IEEE bits in the same high-word-first order.
        return {static_cast<unsigned short>(bits >> 16), static_cast<unsigned short>(bits & 0xFFFF)};
    }
    default: return {};
    }
}

// r must hold RegistersPerValue(dataType) words, in the order EncodeRegisters writes them.
double DecodeRegisters(int dataType, const unsigned short* r)
{
    switch (dataType) {
    case 0: return r[0] != 0 ? 1 : 0;
    case 1: return r[0] & 0xFF;
    // The word read as signed, so 65535 gives -1.
    case 2: return static_cast<std::int16_t>(r[0]);
    case 3: return static_cast<std::int32_t>((std::uint32_t(r[0]) << 16) | r[1]);
    case 4: {
        const std::uint32_t bits = (std::uint32_t(r[0]) << 16) | r[1];
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    default: return 0;
    }
}

ModbusRtu::ModbusRtu() = default;

ModbusRtu::~ModbusRtu() { Close(); }

bool ModbusRtu::Open(const std::string& path, const LineSettings& settings, int station,
                     std::chrono::milliseconds timeout, std::string* error)
{
    // Closes any earlier context and port before the lock is taken, because Close takes the same
    // non-recursive mutex.
    Close();
    std::lock_guard<std::mutex> lock(m_transaction);
    if (station < 0 || station > 247) {
        if (error) *error = "station " + std::to_string(station) + " is outside 0..247";
        return false;
    }
    if (!m_port.Open(path, settings, error)) return false;
    // The line values given here are only stored: modbus_connect, which would use them, is never called.
    m_ctx = modbus_new_rtu(path.c_str(), settings.baud, 'N', 8, 1);
    // libmodbus talks over the port's own fd; on any failure the context is freed and the port
    // closed, leaving the object closed.
    if (!m_ctx || modbus_set_slave(m_ctx, station) != 0 || modbus_set_socket(m_ctx, m_port.Fd()) != 0) {
        if (error) *error = std::string("libmodbus: ") + modbus_strerror(errno);
        if (m_ctx) modbus_free(m_ctx);
        m_ctx = nullptr;
        m_port.Close();
        return false;
    }
    // With no error recovery, a failed transaction is reported to the caller instead of libmodbus
    // reconnecting or flushing on its own.
    modbus_set_error_recovery(m_ctx, MODBUS_ERROR_RECOVERY_NONE);
    // Milliseconds are split into seconds and microseconds, so 1500 gives 1 s and 500000 µs; a
    // zero or negative timeout becomes 1 ms.
    const auto ms = timeout.count() > 0 ? timeout.count() : 1;
    modbus_set_response_timeout(m_ctx, static_cast<std::uint32_t>(ms / 1000), static_cast<std::uint32_t>(ms % 1000) * 1000);
    return true;
}

void ModbusRtu::Close()
{
    std::lock_guard<std::mutex> lock(m_transaction);
    if (m_ctx) {
        modbus_set_socket(m_ctx, -1);  // the fd is the port's: modbus_free must not see it
        modbus_free(m_ctx);
        m_ctx = nullptr;
    }
    // The port closes only after the context has let go of its fd.
    m_port.Close();
}

bool ModbusRtu::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_transaction);
    return m_ctx != nullptr;
}

std::string ModbusRtu::LastError() const
{
    std::lock_guard<std::mutex> lock(m_transaction);
    return m_lastError;
}

// A non-negative rc that differs from the expected count means the reply held fewer items than
// asked for. Callers hold m_transaction.
bool ModbusRtu::Check(int rc, int expected, const char* what)
{
    if (rc == expected) return true;
    m_lastError = std::string(what) + ": " + (rc < 0 ? modbus_strerror(errno) : "short reply");
    return false;
}

bool ModbusRtu::ReadRegisters(int memType, int address, int count, std::vector<unsigned short>* out)
{
    std::lock_guard<std::mutex> lock(m_transaction);
    if (!m_ctx) return Check(-1, 0, "not open");
    // The same count limit applies to bit reads.
    if (count <= 0 || count > MODBUS_MAX_READ_REGISTERS || address < 0 || address > 0xFFFF) {
        m_lastError = "bad register range";
        return false;
    }
    out->assign(static_cast<std::size_t>(count), 0);
    // Drops bytes left on the line by an earlier transaction, so they are not taken as the start
    // of this reply.
    modbus_flush(m_ctx);
    // The coil codes and 2, discrete inputs, read one bit per address; each bit is widened to one
    // word of out.
    if (IsCoilType(memType) || memType == 2) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(count));
        const int rc = memType == 2 ? modbus_read_input_bits(m_ctx, address, count, bits.data())
                                    : modbus_read_bits(m_ctx, address, count, bits.data());
        for (int i = 0; i < count; ++i) (*out)[static_cast<std::size_t>(i)] = bits[static_cast<std::size_t>(i)];
        return Check(rc, count, "read bits");
    }
    // The register codes and 4, input registers, read straight into out.
    if (IsRegisterType(memType) || memType == 4) {
        const int rc = memType == 4 ? modbus_read_input_registers(m_ctx, address, count, out->data())
                                    : modbus_read_registers(m_ctx, address, count, out->data());
        return Check(rc, count, "read registers");
    }
    m_lastError = "function code " + std::to_string(memType) + " reads nothing";
    return false;
}

bool ModbusRtu::ReadValue(int memType, int dataType, int address, double* value)
{
    const int count = RegistersPerValue(dataType);
    // Coils and discrete inputs carry single bits, so only bool and byte can be read from them.
    if (count == 0 || (!IsRegisterType(memType) && memType != 4 && dataType > 1)) {
        // Locked only to set the message and released again, since ReadRegisters takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(m_transaction);
        m_lastError = "data type " + std::to_string(dataType) + " cannot be read with function code " + std::to_string(memType);
        return false;
    }
    std::vector<unsigned short> registers;
    if (!ReadRegisters(memType, address, count, &registers)) return false;
    *value = DecodeRegisters(dataType, registers.data());
    return true;
}

// Called with m_transaction held and the context open. Code 15 sends every value in one request; 1
// and 5 send one single-coil write per value and stop at the first failure, with the earlier coils
// already written.
bool ModbusRtu::WriteBits(int memType, int address, const std::vector<double>& values)
{
    if (memType == 15) {
        std::vector<std::uint8_t> bits;
        for (double v : values) bits.push_back(v != 0 ? 1 : 0);
        modbus_flush(m_ctx);
        return Check(modbus_write_bits(m_ctx, address, static_cast<int>(bits.size()), bits.data()),
                     static_cast<int>(bits.size()), "write coils");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        modbus_flush(m_ctx);
        if (!Check(modbus_write_bit(m_ctx, address + static_cast<int>(i), values[i] != 0 ? 1 : 0), 1, "write coil"))
            return false;
    }
    return true;
}

bool ModbusRtu::WriteValues(int memType, int dataType, int address, const std::vector<double>& values)
{
    std::lock_guard<std::mutex> lock(m_transaction);
    if (!m_ctx) return Check(-1, 0, "not open");
    const int width = RegistersPerValue(dataType);
    const bool coils = IsCoilType(memType);
    // The last register written must stay within 0..0xFFFF: address 65534 with two floats needs
    // 65534..65537 and is rejected.
    if (values.empty() || width == 0 || (!coils && !IsRegisterType(memType)) || (coils && dataType > 1)
        || address < 0 || address + static_cast<int>(values.size()) * width > 0x10000) {
        m_lastError = "cannot write data type " + std::to_string(dataType) + " with function code " + std::to_string(memType);
        return false;
    }
    if (coils) return WriteBits(memType, address, values);
    if (memType == 16) {
        // Every value goes into one request, for example three floats as six registers, checked
        // against libmodbus's limit before sending.
        std::vector<std::uint16_t> block;
        for (double v : values)
            for (unsigned short r : EncodeRegisters(dataType, v)) block.push_back(r);
        if (block.size() > MODBUS_MAX_WRITE_REGISTERS) {
            m_lastError = "too many registers in one write";
            return false;
        }
        modbus_flush(m_ctx);
        return Check(modbus_write_registers(m_ctx, address, static_cast<int>(block.size()), block.data()),
                     static_cast<int>(block.size()), "write registers");
    }
    // Codes 3 and 6 send one request per value, at address plus i times the width; a two-register
    // value goes out as a two-register write, and a failure stops the loop with the earlier values
    // already written.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::vector<unsigned short> r = EncodeRegisters(dataType, values[i]);
        const int at = address + static_cast<int>(i) * width;
        modbus_flush(m_ctx);
        const bool ok = width == 1 ? Check(modbus_write_register(m_ctx, at, r[0]), 1, "write register")
                                   : Check(modbus_write_registers(m_ctx, at, 2, r.data()), 2, "write registers");
        if (!ok) return false;
    }
    return true;
}
