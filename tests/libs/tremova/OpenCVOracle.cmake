# Finds OpenCV core and imgproc for the matching oracle: through its package file, or the bare libraries.
find_package(OpenCV QUIET COMPONENTS core imgproc)
if(NOT OpenCV_FOUND)
    find_path(TREMOVA_OPENCV_INCLUDE opencv2/imgproc.hpp PATH_SUFFIXES opencv4 REQUIRED)
    find_library(TREMOVA_OPENCV_CORE opencv_core REQUIRED)
    find_library(TREMOVA_OPENCV_IMGPROC opencv_imgproc REQUIRED)
    set(OpenCV_INCLUDE_DIRS ${TREMOVA_OPENCV_INCLUDE})
    set(OpenCV_LIBS ${TREMOVA_OPENCV_IMGPROC} ${TREMOVA_OPENCV_CORE})
endif()
