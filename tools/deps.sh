# Installs, with apt-get, the Debian packages that building and testing the suite need,
# and only those that are missing (a second run does nothing).  Sourced by the other scripts.

QV_BUILD_PACKAGES=(
  cmake ninja-build g++ clang lld libclang-rt-14-dev libfuzzer-14-dev ccache pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3
  libcairo2-dev libfreetype-dev libfontconfig-dev fonts-liberation fonts-liberation2
  libxml2-dev libzip-dev zlib1g-dev libpng-dev libjpeg-dev libsqlite3-dev locales libffi-dev
  fonts-dejavu-core fonts-symbola python3-fonttools fonts-crosextra-carlito
  libqpdf-dev libpoppler-glib-dev libhunspell-dev libhyphen-dev libcurl4-openssl-dev duktape-dev
  libmythes-dev libsodium-dev libssl-dev liblitehtml-dev libicu-dev libharfbuzz-dev fonts-droid-fallback
  libxcb1-dev libxcb-randr0-dev libxcb-xfixes0-dev libxcb-xkb-dev libxkbcommon-dev libxkbcommon-x11-dev
)
# Outside programs that open what we write and write what we read (black boxes in tests).
QV_PEER_PACKAGES=(
  python3-olefile python3-pil imagemagick poppler-utils python3-xlwt python3-xlrd
  python3-openpyxl python3-docx libreoffice-nogui libxml2-utils
  qpdf libgxps-utils unzip openssl python3-pyftpdlib
  hunspell-en-us hyphen-en-us hunspell-de-de mythes-en-us sqlite3 gnumeric tidy python3-html5lib
  libxlsxwriter-dev xvfb xdotool
)

# What the main job uses beside the build: poppler to check the PDFs, the Python peers and
# ImageMagick to write sample documents, LibreOffice to write a peer presentation.
QV_MAIN_JOB_PACKAGES=(
  poppler-utils python3-docx python3-openpyxl python3-xlwt python3-olefile imagemagick libreoffice-nogui
)

qv_install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
