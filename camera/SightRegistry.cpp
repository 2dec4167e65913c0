// Finding the application's sight registry.
#include "SightRegistry.h"

#include <QCoreApplication>

SightRegistry* Sights() { return dynamic_cast<SightRegistry*>(QCoreApplication::instance()); }
