% The octave reference's time for QUEST trials (QuestUpdate + QuestQuantile), with the
% settings of experiment_bench: octave-cli --no-gui --quiet quest_reference_time.m
addpath('/usr/share/psychtoolbox-3/Quest');
n = 1000;
rand('seed', 2);
q = QuestCreate(-1, 2, 0.82, 3.5, 0.01, 0.5, 0.01, 5);
t = QuestQuantile(q);
k = 0;
t0 = cputime;
for i = 1:n
  if k == 40, q = QuestCreate(-1, 2, 0.82, 3.5, 0.01, 0.5, 0.01, 5); k = 0; end
  p = 0.01 * 0.5 + 0.99 * (1 - 0.5 * exp(-10^(3.5 * (t + 1.3 + 0.1))));
  q = QuestUpdate(q, t, rand() < p);
  k = k + 1;
  t = QuestQuantile(q);
end
printf('octave reference QUEST trial (QuestUpdate + QuestQuantile): %.1f us CPU, mean of %d trials\n', 1e6 * (cputime - t0) / n, n);
