// The host functions scripts use on the run's device, registered with __DEVICE_HANDLE_ by kind.
#pragma once

class CCustProtocol;
class CDevice;
class CInterpreter;
class CTrvMotion;

/// Each registers __DEVICE_HANDLE_ (the device, borrowed: it must outlive the engine's use) and
/// then its functions in their order: Modbus RTU mbr_write, mbr_read; digital IO dio_setbit,
/// dio_getbit; the motion platform dev_home, dev_go, dev_setbit, dev_getbit; the custom protocol
/// custscomm_write, custscomm_read. Every function acts only while the run guard holds
/// (ScriptStopping 0, SystemStatus 1) and returns its failure results otherwise. False when a
/// registration failed.
bool RegisterModbusFunctions(CInterpreter& engine, CDevice* device);
bool RegisterDigitalIoFunctions(CInterpreter& engine, CDevice* device);
bool RegisterMotionFunctions(CInterpreter& engine, CTrvMotion* motion);
bool RegisterCustProtocolFunctions(CInterpreter& engine, CCustProtocol* protocol);
