# Every outside library comes from Debian's packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(tinyxml2 CONFIG REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Freetype REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)

# Optional: the desktop window and its sound.
find_package(SDL2 CONFIG QUIET)
if(SDL2_FOUND)
    message(STATUS "SDL2 found: the game program gets its window")
else()
    message(STATUS "SDL2 not found: the game program is headless only")
endif()

# Optional: the Java side used by the bridge tests.
find_package(Java 17 COMPONENTS Development QUIET)
# The JDK is found from javac when JAVA_HOME is not set; only its JVM is needed
# (a headless JDK has no AWT).
if(Java_JAVAC_EXECUTABLE AND NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    file(REAL_PATH ${Java_JAVAC_EXECUTABLE} kv_javac_path)
    cmake_path(GET kv_javac_path PARENT_PATH kv_jdk_bin)
    cmake_path(GET kv_jdk_bin PARENT_PATH JAVA_HOME)
endif()
find_package(JNI QUIET COMPONENTS JVM)
if(JNI_FOUND)
    message(STATUS "JNI found: the bridge gets its JNI Java side and its JVM tests")
endif()

# Optional: the asset generator draws with cairo.
pkg_check_modules(CAIRO QUIET IMPORTED_TARGET cairo)

find_package(GTest REQUIRED)
if(KV_BENCH)
    find_package(benchmark REQUIRED)
endif()

set(KV_DEFAULT_FONT_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where the default TrueType fonts live")
