// The canvas layer's reading record seen through the script engine's reading interface.
#pragma once

#include "ReadingRecordView.h"

class ZkReadings;

/// Borrows a ZkReadings record (null reads as empty) for one engine call. Thread: the caller's,
/// holding whatever lock guards the record.
class ZkReadingsView : public ReadingRecordView {
public:
    explicit ZkReadingsView(const ZkReadings* record) : m_record(record) {}
    int Count() const override;
    std::string Tag(int k) const override;
    ReadingType Type(int k) const override;
    int ElementCount(int k) const override;
    ReadingElement Element(int k, int j) const override;

private:
    const ZkReadings* m_record;
};
