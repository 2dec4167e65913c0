// The TRV604 motion platform: its serial link, settings, motion commands, IO card and events.
#pragma once

#include "CLksCard.h"

#include <string>

/// What the platform reports from its own thread. None may block.
class TrvEventListener {
public:
    virtual ~TrvEventListener() = default;
    virtual void OnCommError() = 0;
    /// `stopped` true for an emergency stop, false when it was released.
    virtual void OnEmergency(bool stopped) = 0;
    virtual void OnPaused(bool paused) = 0;
};

/// Enable flags of TrvSettings.
enum : int { kTrvEmergencyInput = 1, kTrvPauseInput = 2, kTrvPauseWhileHoming = 4, kTrvAutoReset = 8 };

struct TrvSettings {
    int timeoutMs = 500;
    int gearRatio = 10;
    int motorResolution = 1000;
    int speed = 51;
    int acceleration = 51;
    int enableFlags = kTrvEmergencyInput | kTrvPauseInput | kTrvPauseWhileHoming | kTrvAutoReset;
};

/// Last-error code after an emergency stop.
constexpr int kTrvEmergencyStopped = -6;

/// The platform and its IO card. Init and UnInit (the serial link), Connect and Stop on the
/// owner's thread; the motion commands and the card from any thread. Events go to the listener
/// (borrowed) from the platform's thread.
class CTrvMotion : public CLksCard {
public:
    ~CTrvMotion() override = default;
    /// Opens the serial link: true on success.
    virtual bool Init(const std::string& port, int baud, int parity, int stopBits, int dataBits, int bufferSize) = 0;
    /// Releases the serial link; idempotent.
    virtual void UnInit() = 0;
    /// Starts talking to the platform; false when it does not answer or is emergency-stopped.
    virtual bool Connect() = 0;
    /// Stops every motion and the platform's thread; idempotent.
    virtual void Stop() = 0;
    /// 0, or the code of the last failure (kTrvEmergencyStopped after an emergency stop).
    virtual int GetLastError() = 0;
    /// Axis 1 X, 2 Y.
    virtual void SetRange(int axis, double range) = 0;
    virtual void SetSettings(const TrvSettings& settings) = 0;
    virtual void SetSpeed(int speed) = 0;
    virtual void SetListener(TrvEventListener* listener) = 0;
    /// Homing.
    virtual bool ResetZero() = 0;
    virtual bool StepX(int step, double distance) = 0;
    virtual bool StepY(int step, double distance) = 0;
};
