// Starting GLEW's extension loading for a current GLX context.
#pragma once

/// glewInit on the calling thread's current context; false when GLEW reports an error.
bool StartGlew();
