// Writing a cycle's result through the custom serial protocol and to the motion platform's IO card.
#pragma once

class CCustProtocol;
class CLksCard;
struct InspectRunContext;
struct ResultOutputConfig;

/// Nothing unless output is on and the cycle was ok. Up to 32 flagged values, one by one with
/// the write command `config.memoryType` from result address + 1 (start + i), 15 ms apart; then
/// the result code at the result address, held for `pulseMs` (no minimum), then 0. A failure
/// posts "结果码输出错误:" with the protocol's text and ends the output. Thread: the writing thread.
void OutputResultToCustProtocol(CCustProtocol& protocol, const InspectRunContext& context,
                                const ResultOutputConfig& config, int pulseMs);

/// Nothing unless output is on and the cycle was ok. Up to 7 flagged values become output bits
/// 1..7 (set when above 0); bit 0 is a done pulse of `pulseMs`; the value bits stay set after it.
void OutputResultToMotionTable(CLksCard& card, const InspectRunContext& context, const ResultOutputConfig& config,
                               int pulseMs);
