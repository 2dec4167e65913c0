// Reading and writing plorin.ini key by key: UTF-8 texts inside, GBK in the file, numbers in C format.
#pragma once

#include <QString>

struct ProfileKey;

/// AppFolder + "/plorin.ini"; built anew at every call.
QString ProfilePath();
/// The section of one camera's saved parameters: "CAMERA" + the device index.
QString CameraSection(int deviceIndex);

/// Every call reads the file anew; nothing is cached, a missing file gives the defaults.
/// Thread: any (the run start reads on the worker). Writes: GUI thread.

/// The leading integer of the value; `defaultValue` when the key is missing or empty.
int ProfileReadInt(const QString& section, const QString& key, int defaultValue);
/// The value (or the default) cut to bufferSize - 1 GBK bytes, as the fixed buffers of the readers
/// do; a present but empty value gives "", not the default.
QString ProfileReadText(const QString& section, const QString& key, const QString& defaultText, int bufferSize = 256);
/// A text read converted with atof rules in the C locale, whatever the process locale is.
double ProfileReadReal(const QString& section, const QString& key, const QString& defaultText, int bufferSize = 256);

/// "%d", "%f" (six decimals, always a decimal point) and texts unchanged. False when the file could
/// not be written or the text holds a line break; the file is then unchanged.
bool ProfileWriteInt(const QString& section, const QString& key, int value);
bool ProfileWriteReal(const QString& section, const QString& key, double value);
bool ProfileWriteText(const QString& section, const QString& key, const QString& value);

/// The same through a key record of ProfileKeys, with the run-time readers' default.
int ReadProfileInt(const ProfileKey& key);
QString ReadProfileText(const ProfileKey& key);
double ReadProfileReal(const ProfileKey& key);
/// The same with the option page's read default and buffer.
int ReadPageInt(const ProfileKey& key);
QString ReadPageText(const ProfileKey& key);
double ReadPageReal(const ProfileKey& key);
/// The option page's restore value (0, "" when the key has none).
int RestoreInt(const ProfileKey& key);
QString RestoreText(const ProfileKey& key);
double RestoreReal(const ProfileKey& key);

/// Keys of the per-camera section (section kCameraFormat): that key of device `deviceIndex`;
/// `defaultValue` is the reader's (the camera's current size for width and height).
int ReadCameraInt(const ProfileKey& key, int deviceIndex, int defaultValue);
bool WriteCameraInt(const ProfileKey& key, int deviceIndex, int value);

bool WriteProfileInt(const ProfileKey& key, int value);
bool WriteProfileReal(const ProfileKey& key, double value);
bool WriteProfileText(const ProfileKey& key, const QString& value);
