// The error codes every vision tool reports in its "error" reading and through Inspect.
#pragma once

/// 0 means the tool ran and found nothing, or found values outside its limits.
enum ToolError : int {
    kToolOk = 0,
    kToolNoImage = -1,      ///< no shot, or an image of a type the tool cannot read
    kToolOutside = -2,      ///< the tool's area is not wholly inside the image
    kToolNotLearned = -3,   ///< the tool has no taught model
    kToolNoLibrary = -5,    ///< a library or its language data is missing
    kToolNoInput = -6,      ///< the scanner is closed or sent no code in time
};
