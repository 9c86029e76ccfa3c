# The program's source files, for the desktop build (CMakeLists.txt) and the
# web build (web/CMakeLists.txt), which both include this list.
set(chess_top ${CMAKE_CURRENT_LIST_DIR}/..)

# The chess core, below the rules: positions and moves as values.
set(chess_core_sources
  ${chess_top}/src/chess/position.cpp
  ${chess_top}/src/chess/moves.cpp)

# The game itself: every subsystem above the platform.
set(chess_game_sources
  ${chess_top}/src/game/startup.cpp
  ${chess_top}/src/game/new_game.cpp
  ${chess_top}/src/game/main_loop.cpp
  ${chess_top}/src/game/turn_controller.cpp
  ${chess_top}/src/game/game_end.cpp
  ${chess_top}/src/rules/board.cpp
  ${chess_top}/src/rules/setup_file.cpp
  ${chess_top}/src/rules/move_validation.cpp
  ${chess_top}/src/rules/piece_rules.cpp
  ${chess_top}/src/rules/check.cpp
  ${chess_top}/src/rules/invariants.cpp
  ${chess_top}/src/input/mouse.cpp
  ${chess_top}/src/game/input_step.cpp
  ${chess_top}/src/game/game_state.cpp
  ${chess_top}/src/game/player_notices.cpp
  ${chess_top}/src/game/program_view.cpp
  ${chess_top}/src/game/program_snapshot.cpp
  ${chess_top}/src/display/pictures.cpp
  ${chess_top}/src/display/palette.cpp
  ${chess_top}/src/display/layout.cpp
  ${chess_top}/src/display/title_pictures.cpp
  ${chess_top}/src/display/gif_decoder.cpp
  ${chess_top}/src/sound/fm.cpp)

# The machine every host shares.
set(chess_machine_sources
  ${chess_top}/src/platform/machine/screen.cpp
  ${chess_top}/src/platform/machine/font8x8.cpp
  ${chess_top}/src/platform/machine/board_labels.cpp
  ${chess_top}/src/platform/machine/files.cpp
  ${chess_top}/src/platform/machine/find_file.cpp
  ${chess_top}/src/platform/machine/keyboard.cpp
  ${chess_top}/src/platform/machine/key_names.cpp
  ${chess_top}/src/platform/machine/ports.cpp
  ${chess_top}/src/platform/machine/fm_chip.cpp
  ${chess_top}/src/platform/machine/mouse_driver.cpp
  ${chess_top}/src/platform/machine/control.cpp
  ${chess_top}/src/platform/machine/file_writer.cpp
  ${chess_top}/src/platform/machine/picture_check.cpp
  ${chess_top}/src/platform/machine/screen_text.cpp
  ${chess_top}/src/platform/machine/machine_state.cpp)

# Scripts of input: read, recorded, played on the scripted clock, and the
# journal a game left in progress comes back from.
set(chess_script_sources
  ${chess_top}/src/platform/script/input_script.cpp
  ${chess_top}/src/platform/script/input_record.cpp
  ${chess_top}/src/platform/script/script_player.cpp
  ${chess_top}/src/platform/script/journal.cpp
  ${chess_top}/src/platform/script/checkpoint.cpp
  ${chess_top}/src/platform/script/remote_event.cpp
  ${chess_top}/src/platform/live/session_clock.cpp
  ${chess_top}/src/platform/live/live_session.cpp
  ${chess_top}/src/platform/live/live_checkpoints.cpp)

# A remote game's rule of who may act, which every host of remote play shares.
set(chess_remote_sources
  ${chess_top}/src/platform/remote/remote_rule.cpp
  ${chess_top}/src/platform/remote/board_digest.cpp
  ${chess_top}/src/platform/remote/remote_stream.cpp
  ${chess_top}/src/platform/remote/remote_keys.cpp)

# What the two hosts a person plays on, the window and the page, share.
set(chess_live_sources
  ${chess_top}/src/platform/live/live_host.cpp)

# The game told in words (for a screen reader and a speech synthesizer), and
# moves typed as text.
set(chess_words_sources
  ${chess_top}/src/platform/words/game_words.cpp
  ${chess_top}/src/platform/words/typed_move.cpp
  ${chess_top}/src/platform/words/written_move.cpp
  ${chess_top}/src/platform/words/board_talk.cpp)

# The build's id, which a checkpoint carries: remade whenever a source file
# changes. Adds the header's directory to `target`'s include path.
function(chess_build_id target salt)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${chess_top}/src/*.h ${chess_top}/src/*.cpp)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/build_id/chess_build_id.h)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSOURCES=${chess_top}/src -DOUT=${out} "-DSALT=${salt}"
            -P ${chess_top}/cmake/build_id.cmake
    DEPENDS ${all_sources} ${chess_top}/cmake/build_id.cmake
    COMMENT "The build's id")
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/build_id)
endfunction()
