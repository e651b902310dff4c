% Reference numbers for the QUEST tests, from Psychtoolbox-3's Quest functions under octave.
% Regenerate (Debian: octave, octave-psychtoolbox-3) from this folder with
%   octave-cli --no-gui --quiet quest_reference.m > quest_reference.txt
% Each case runs every trial at the recommended intensity (QuestQuantile with its default
% order) and answers it from the case's 0/1 string; the file lists those intensities, then
% the final mean, sd, mode and more quantiles. The "given" cases run their trials at fixed
% intensities instead.
addpath('/usr/share/psychtoolbox-3/Quest');
% guess guessSd pThreshold beta delta gamma grain range answers
cases = {
  {0, 2, 0.82, 3.5, 0.01, 0.5, 0.01, 5, '1101110111011110111011101'}
  {-1, 1, 0.82, 3.5, 0.01, 0.5, 0.01, 5, '0001000100110101101101111011101110110111'}
  {-1.5, 3, 0.75, 2, 0.01, 0.5, 0.01, 5, '110100101011011101010110'}
  {0.3, 0.5, 0.75, 6, 0.02, 0.5, 0.02, 3, '111111111100000000001111100000'}
  {-2, 2, 0.5, 3.5, 0.01, 0.01, 0.01, 5, '1010011010110100100110111010010101'}
  {0.5, 1.5, 0.6, 1.5, 0.01, 0.01, 0.02, 3, '0000011111000111001101'}
  {-0.7, 0.3, 0.82, 3.5, 0, 0.5, 0.02, 3, '11111111111111111111'}
  {-0.7, 0.3, 0.82, 3.5, 0, 0.5, 0.02, 3, '00000000000000000000'}
  {1, 1, 0.9, 4.5, 0.05, 0.25, 0.005, 4, '1110111011101101110110111'}
  {0, 0.2, 0.75, 3.5, 0.01, 0.5, 0.01, 1, '0101010101'}
};
for c = 1:numel(cases)
  k = cases{c};
  printf('case %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %s\n', k{1:8}, k{9});
  q = QuestCreate(k{1:8});
  a = k{9};
  for i = 1:numel(a)
    t = QuestQuantile(q);
    printf('trial %.17g\n', t);
    q = QuestUpdate(q, t, a(i) == '1');
  end
  printf('mean %.17g\nsd %.17g\nmode %.17g\n', QuestMean(q), QuestSd(q), QuestMode(q));
  printf('quantile 0.05 %.17g\nquantile 0.25 %.17g\nquantile 0.5 %.17g\nquantile 0.9 %.17g\n', ...
         QuestQuantile(q, 0.05), QuestQuantile(q, 0.25), QuestQuantile(q, 0.5), QuestQuantile(q, 0.9));
  printf('end\n');
end
% Trials at given intensities, off the grid and beyond its ends, instead of the recommended ones.
fixed = {
  {0, 1, 0.82, 3.5, 0.01, 0.5, 0.01, 5, [4 -3.2 0.125 -0.333 1.7 0.015 -6 2.49], '01101010'}
  {-1, 0.5, 0.75, 2.5, 0.01, 0.5, 0.02, 3, [-1.01 -0.5 0.9 -2.7 -1.25 -3 -1.11], '1100101'}
};
for c = 1:numel(fixed)
  k = fixed{c};
  printf('case %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %s\n', k{1:8}, k{10});
  q = QuestCreate(k{1:8});
  a = k{10};
  for i = 1:numel(a)
    printf('given %.17g\n', k{9}(i));
    q = QuestUpdate(q, k{9}(i), a(i) == '1');
  end
  printf('mean %.17g\nsd %.17g\nmode %.17g\n', QuestMean(q), QuestSd(q), QuestMode(q));
  printf('quantile 0.25 %.17g\nquantile 0.5 %.17g\nquantile 0.9 %.17g\n', ...
         QuestQuantile(q, 0.25), QuestQuantile(q, 0.5), QuestQuantile(q, 0.9));
  printf('end\n');
end
