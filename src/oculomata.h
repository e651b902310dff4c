#pragma once
// Oculomata: one include for the whole framework. Areas that a build leaves out (the
// Windows build has no text, images, matrices, waves or sound) are left out here too, so that a
// call into one fails when the program is compiled, not when it is linked.
#include "oculomata_areas.h"

#include "core/color.h"
#include "core/constants.h"
#include "core/exception.h"
#include "core/math_helpers.h"
#include "core/mt19937.h"
#include "core/mt19937_generator.h"
#include "core/point.h"
#include "core/random.h"
#include "core/range.h"
#include "core/rectangle.h"
#include "core/units.h"

#include "platform/clock.h"
#include "platform/user_area.h"

#include "canvas/canvas.h"
#include "luminance/calibration.h"
#include "canvas/display.h"
#include "platform/aux_buffers.h"
#include "platform/canvas_properties.h"

#include "process/app_info.h"
#include "process/arguments.h"
#include "process/build_info.h"
#include "process/options.h"
#include "app/initialize.h"
#include "app/procedure.h"
#include "app/display_settings.h"
#include "app/amb_demo.h"
#include "app/seg_demo.h"
#include "app/mix_demo.h"

#include "console/console.h"
#include "console/holder.h"
#include "console/independent.h"
#include "input/input.h"
#include "input/keyboard.h"
#include "input/mouse.h"

#if OCULOMATA_HAS_TEXT
#include "text/ask_text.h"
#include "text/font.h"
#include "text/form.h"
#include "text/participant_fields.h"
#endif
#include "core/text_layout.h"

#if OCULOMATA_HAS_MATRIX
#include "matrix/matrix.h"
#include "matrix/matrix_expression.h"
#endif
#if OCULOMATA_HAS_WAVE
#include "wave/wave.h"
#endif
#if OCULOMATA_HAS_STIMULI
#include "stimuli/dot_field.h"
#include "stimuli/grating.h"
#include "stimuli/show_text.h"
#include "stimuli/text_box.h"
#endif
#if OCULOMATA_HAS_SOUND
#include "sound/audio.h"
#include "sound/sound.h"
#endif

#include "experiment/conditions.h"
#include "experiment/quest.h"
#include "experiment/quest_plus.h"
#include "experiment/staircase.h"
#include "experiment/trial_sequence.h"

#if OCULOMATA_HAS_IMAGE
#include "image/api_image_properties.h"
#include "image/environment.h"
#include "image/image.h"
#include "image/image_formats.h"
#endif

#include "experiment/data_file.h"
#include "experiment/experiment.h"
#include "experiment/session_end.h"

#if OCULOMATA_HAS_MARKERS
#include "markers/markers.h"
#endif
