// The one call that asks the operator for a new sight's camera; tests install a host that answers.
#pragma once

#include "AddCameraModel.h"

#include <optional>

/// Answers the add-camera question in place of the dialog. Thread: GUI.
class AddCameraHost {
public:
    virtual ~AddCameraHost() = default;
    virtual std::optional<AddCameraChoice> Ask(bool newSight) = 0;
};

/// Installs the host (borrowed; nullptr restores the real dialog). Thread: GUI.
void SetAddCameraHost(AddCameraHost* host);

/// Runs CDlgAddCam modally (or asks the installed host): `newSight` titles it "新建视场" (the New
/// commands), otherwise "添加相机". The choice after OK; nullopt after Cancel. Thread: GUI.
std::optional<AddCameraChoice> AskAddCamera(bool newSight);
