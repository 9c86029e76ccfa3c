# The game's data files and icons, made from the readable sources under art/:
# shared by the whole build and by the page's build (web/data), which needs
# nothing else of it. Needs PkgConfig::PNG and GIF::GIF, and CHESS_TOP.

# The picture maker, for the data files and the icons.
add_executable(makepics ${CHESS_TOP}/tools/makepics.cpp)
target_link_libraries(makepics PRIVATE PkgConfig::PNG)
file(GLOB_RECURSE ART_SOURCES CONFIGURE_DEPENDS ${CHESS_TOP}/art/*)

# The program's icons, drawn from the art: PNG files for the desktop and the
# window's own icon compiled into the program.
set(CHESS_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(CHESS_WINDOW_ICON ${CMAKE_BINARY_DIR}/generated/window_icon.inc)
add_custom_command(
  OUTPUT ${CHESS_WINDOW_ICON} ${CHESS_ICON_DIR}/hicolor/48x48/apps/chess.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND makepics --icons ${CHESS_TOP}/art ${CHESS_ICON_DIR} ${CHESS_WINDOW_ICON}
  DEPENDS makepics ${ART_SOURCES}
  COMMENT "Drawing the icons"
)

# The data files, made from the readable sources under art/.
set(CHESS_DATA_DIR ${CMAKE_BINARY_DIR}/data)
add_custom_command(
  OUTPUT ${CHESS_DATA_DIR}/pictures.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CHESS_DATA_DIR}
  COMMAND makepics ${CHESS_TOP}/art ${CHESS_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CHESS_TOP}/data/chessdat.dat ${CHESS_DATA_DIR}/chessdat.dat
  COMMAND ${CMAKE_COMMAND} -E touch ${CHESS_DATA_DIR}/pictures.stamp
  DEPENDS makepics ${ART_SOURCES} ${CHESS_TOP}/data/chessdat.dat
  COMMENT "Making the picture files"
)
# The two title pictures, drawn by maketitles and written with giflib.
add_executable(maketitles ${CHESS_TOP}/tools/maketitles.cpp)
target_link_libraries(maketitles PRIVATE GIF::GIF)
add_custom_command(
  OUTPUT ${CHESS_DATA_DIR}/chess.gif ${CHESS_DATA_DIR}/ymchess.gif
  COMMAND maketitles ${CHESS_DATA_DIR}
  DEPENDS maketitles
  COMMENT "Drawing the title pictures"
)
add_custom_target(chess_data ALL DEPENDS ${CHESS_DATA_DIR}/pictures.stamp
  ${CHESS_DATA_DIR}/chess.gif ${CHESS_DATA_DIR}/ymchess.gif)

add_custom_target(chess_icons DEPENDS ${CHESS_WINDOW_ICON})
