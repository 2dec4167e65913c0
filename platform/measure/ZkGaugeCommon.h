// What every measuring element shares: the unit-exchange reference, appearance bits, value text.
#pragma once

#include <string>

class CUnitExchange;

/// Appearance bits (`SetAppearanceStyle`) shared by all gauges.
enum ZkGaugeStyle : int {
    ZGS_SHOW_VALUE = 0x02,      ///< draw the reading next to the element (the settings' show_elem2_text)
    ZGS_SHOW_DIMENSION = 0x04,  ///< draw the reading with a dimension line to the element
    ZGS_SHOW_ANY_VALUE = ZGS_SHOW_VALUE | ZGS_SHOW_DIMENSION,
};

/// What every gauge adds: a unit-exchange reference, an appearance style and a text form of its
/// reading. Without a unit exchange readings are in pixels.
class ZkGaugeCommon {
public:
    void SetUnitExchange(CUnitExchange* exchange) { m_exchange = exchange; }
    CUnitExchange* GetUnitExchange() const { return m_exchange; }
    int GetAppearanceStyle() const { return m_appearance; }
    void SetAppearanceStyle(int style) { m_appearance = style; }

protected:
    double Length(double pixels) const;
    double LengthXY(double dx, double dy) const;
    double AreaOf(double pixels) const;
    std::string UnitName() const;
    CUnitExchange* m_exchange = nullptr;  ///< borrowed: the sight's exchange
    int m_appearance = ZGS_SHOW_VALUE;
};
