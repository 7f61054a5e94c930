# Sourced by the build scripts. ccache shares objects between build folders and checkouts: paths
# under the checkout are hashed relative to it and the working folder is not hashed, so a fresh
# clone in another folder reuses what an earlier build of the same sources made (the objects' debug
# information names folders relative to the build folder: CMakeLists.txt maps them). GCC's
# precompiled headers differ byte for byte from one build folder to the next, so ccache hashes the
# digest the build writes beside them instead (pch_external_checksum, see CMakeLists.txt).
checkout="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_BASEDIR="$checkout"
export CCACHE_NOHASHDIR=1
export CCACHE_PCH_EXTSUM=true
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# Four build folders (plain, sanitized, threads, fuzz) of a few hundred objects each.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
