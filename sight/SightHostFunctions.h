// The host functions a script uses on sights and tools: world points, snapshots, inspections, moves.
#pragma once

class CInterpreter;

/// Tag of the handle a tool's image field carries: it names the tool, and the image is the one the
/// tool cut from its latest shot.
struct ToolImageTag {};

/// Registers, in this order, "sight_world", "sight_snapshot", "sight_inspect", "caliber_move" and
/// "caliber_inspect", and lets image handles name tool images (ac_mail's picture). The view and
/// tool handles resolve only as the sight block registered them (CSightView, CUCObj); a tool that
/// is not on that view, an unknown id or a wrong type gives the failure results. Every function
/// tests the run guard. caliber_move and caliber_inspect work under the view's UI lock and take
/// the frame under its frame lock. Thread: that of the engine.
bool RegisterSightFunctions(CInterpreter& engine);
