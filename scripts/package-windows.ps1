# Packages the Windows build into a zip that runs on a Windows 10/11 x64 PC
# with nothing else installed: tavemir.exe, the Qt libraries and plugins it
# needs (windeployqt), Qt's Korean catalogue (translations\qt_ko.qm, for the
# message boxes' buttons), the console companion tavemir-cli.exe, the other
# DLLs these load (and no other DLL of the build folder) and the Visual C++
# runtime, side by side.
#
#   cmake --preset msvc; cmake --build --preset msvc
#   powershell -ExecutionPolicy Bypass -File scripts\package-windows.ps1
#
# Writes build-msvc\tavemir-windows-x64.zip (or -Output). Stops at the first
# failure.
param(
  [string]$BuildDir = "build-msvc",
  [string]$Configuration = "Release",
  [string]$Output = ""
)
$ErrorActionPreference = "Stop"
Set-Location (Split-Path -Parent $PSScriptRoot)

$exe = Join-Path $BuildDir "bin\$Configuration\tavemir.exe"
if (-not (Test-Path -LiteralPath $exe)) { throw "$exe is missing: build the msvc preset first" }
$cli = Join-Path $BuildDir "bin\$Configuration\tavemir-cli.exe"
if (-not (Test-Path -LiteralPath $cli)) { throw "$cli is missing: build the msvc preset first" }
if (-not $Output) { $Output = Join-Path $BuildDir "tavemir-windows-x64.zip" }

# windeployqt sits beside Qt's other tools: tools\Qt6\bin under vcpkg, bin
# under the Qt installer; Qt6_DIR in the CMake cache says which Qt was used.
$qtDir = (Select-String -Path (Join-Path $BuildDir "CMakeCache.txt") -Pattern '^Qt6_DIR:PATH=(.*)$').Matches[0].Groups[1].Value
$candidates = @(
  (Join-Path $qtDir "..\..\tools\Qt6\bin\windeployqt.exe"),
  (Join-Path $qtDir "..\..\..\bin\windeployqt.exe")
)
$deploy = $candidates | Where-Object { Test-Path -LiteralPath $_ } | Select-Object -First 1
if (-not $deploy) { $deploy = (Get-Command windeployqt.exe -ErrorAction Stop).Source }

$vswhere = Join-Path ${env:ProgramFiles(x86)} "Microsoft Visual Studio\Installer\vswhere.exe"

$stage = Join-Path $BuildDir "package\tavemir"
if (Test-Path -LiteralPath $stage) { Remove-Item -Recurse -Force -LiteralPath $stage }
New-Item -ItemType Directory -Force -Path $stage | Out-Null
Copy-Item -LiteralPath $exe -Destination $stage
Copy-Item -LiteralPath $cli -Destination $stage
# windeployqt adds the Qt libraries and the plugins (platform, style, image
# formats) Qt loads at run time. Only Korean: qt_ko.qm, which the program
# loads from the translations folder beside it.
& $deploy --release --translations ko --no-system-d3d-compiler --no-opengl-sw `
  --dir $stage (Join-Path $stage "tavemir.exe")
if ($LASTEXITCODE -ne 0) { throw "windeployqt failed ($LASTEXITCODE)" }

# Then the other DLLs that the programs and those libraries and plugins load,
# taken from the build folder, where vcpkg put them; the test programs'
# libraries there stay out. cmake/needed_dlls.cmake reads the imports with
# dumpbin.
$dumpbin = & $vswhere -latest -products * -find "VC\Tools\MSVC\**\bin\Hostx64\x64\dumpbin.exe" |
  Select-Object -First 1
if (-not $dumpbin) { throw "dumpbin.exe was not found (Visual Studio's C++ tools)" }
$programs = (Get-ChildItem -Path $stage -Recurse -Include *.exe, *.dll | ForEach-Object { $_.FullName }) -join ";"
$neededList = Join-Path $BuildDir "package\needed-dlls.txt"
& cmake "-DPROGRAMS=$programs" "-DFROM=$(Split-Path -Parent $exe)" "-DOUT=$neededList" `
  -DTOOL=dumpbin "-DTOOL_COMMAND=$dumpbin" -P cmake\needed_dlls.cmake
if ($LASTEXITCODE -ne 0) { throw "listing the needed DLLs failed ($LASTEXITCODE)" }
Get-Content -LiteralPath $neededList | Where-Object { $_ } | ForEach-Object {
  $target = Join-Path $stage (Split-Path -Leaf $_)
  if (-not (Test-Path -LiteralPath $target)) { Copy-Item -LiteralPath $_ -Destination $stage }
}
# Without it the boxes would still work, with English buttons: a package
# missing it is a faulty one.
if (-not (Test-Path -LiteralPath (Join-Path $stage "translations\qt_ko.qm"))) {
  throw "windeployqt wrote no translations\qt_ko.qm (is vcpkg's qttranslations installed?)"
}

# The Visual C++ runtime, so no separate redistributable install is needed.
$crt = & $vswhere -latest -products * -find "VC\Redist\MSVC\*\x64\Microsoft.VC*.CRT" |
  Select-Object -Last 1
if (-not $crt) { throw "the Visual C++ runtime was not found" }
Get-ChildItem -Path $crt -Filter *.dll | Copy-Item -Destination $stage

# The packaged companion must start on its own from the package folder.
& (Join-Path $stage "tavemir-cli.exe") --version
if ($LASTEXITCODE -ne 0) { throw "the packaged tavemir-cli.exe does not start ($LASTEXITCODE)" }

if (Test-Path -LiteralPath $Output) { Remove-Item -Force -LiteralPath $Output }
Compress-Archive -Path $stage -DestinationPath $Output
Write-Output "Packaged $Output"
